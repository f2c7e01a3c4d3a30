#include "utypes.h"

namespace pardel {

namespace {
int gErrCode = KernelOk;
bool gAutoInit = false;
} // namespace

void SetErrCode(int ErrCode) {
  gErrCode = ErrCode;
}
int MathErr() {
  return gErrCode;
}

double DefaultVal(int ErrCode, double DefVal) {
  SetErrCode(ErrCode);
  return DefVal;
}

void SetAutoInit(bool AutoInit) {
  gAutoInit = AutoInit;
}
bool AutoInit() {
  return gAutoInit;
}

} // namespace pardel
