#pragma once
// The data handler: turns the name of a piece of game data into a Stream, from the
// package archives listed in "directory.pkh" or else from a loose file.

#include <memory>
#include <string>
#include <vector>

#include "data/stream.h"

// The size of the buffer getLinkWarp writes a link-warp name into.
constexpr unsigned LinkWarpCapacity = 128;

// Reference counted: a new handler has a count of 0, so the first release destroys it.
// Create it with new; never delete it directly once it has been handed out.
class DataHandler {
 public:
  virtual ~DataHandler() = default;
  // Takes one more reference.
  virtual void addRef() { ++refCount; }
  // Drops one reference; destroys the handler when none is left (0 or fewer).
  virtual void release() {
    if (--refCount <= 0) delete this;
  }
  // The length of the link-warp name of the package that lists `name`, copied into `out`
  // (LinkWarpCapacity characters) when out is given; 0 when there is none.
  virtual int getLinkWarp(const char* name, char* out) = 0;
  // The stream for `name`, owned by the caller; null when the name is listed in a package
  // but no copy of it can be read. A FileStream (not yet open) for unlisted names.
  virtual std::unique_ptr<Stream> openStream(const char* name) = 0;

  int refCount = 0;
};

// The handler over the packages listed in "directory.pkh" of the directory that is
// current when it is created. Package files are looked for there first, then in every
// CD-ROM root; a packaged entry is handed out as a MemoryStream.
class PackageHandler : public DataHandler {
 public:
  // Reads "directory.pkh" of the current directory; a missing or malformed one leaves
  // the handler not ready, and every name is then a loose file.
  PackageHandler();
  int getLinkWarp(const char* name, char* out) override;
  std::unique_ptr<Stream> openStream(const char* name) override;

  bool ready = false;
  std::string baseDir;    // package files are looked for here first
  int packageCount = -1;  // negative when the directory file is missing or malformed
  std::vector<std::string> packageNames;  // in directory order
  std::vector<int> entryCounts;
  std::vector<std::vector<std::string>> entryNames;  // per package, in upper case

 private:
  // The index of the first package (directory order) listing `name`, or -1.
  int packageListing(const char* name) const;
};
