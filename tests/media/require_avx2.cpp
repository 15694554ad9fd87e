// The decoder's AVX2 copies run only on processors with AVX2 and BMI2; elsewhere their tests
// are skipped.
#include <gtest/gtest.h>

namespace {

class RequireAvx2 : public testing::Environment {
 public:
  void SetUp() override {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2"))
      GTEST_SKIP() << "this processor has no AVX2 or no BMI2";
  }
};

testing::Environment* const kRequireAvx2 = testing::AddGlobalTestEnvironment(new RequireAvx2);

}  // namespace
