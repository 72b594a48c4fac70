// TEST ONLY: linked into pelmoxi_test, the copy of libpelmoxi.so that the tests load, so that
// a test program can script the address book (test_address_answers.h). The installed library
// has no such hook.

#include "mailauto/vxmapi/library.h"
#include "tests/mailauto/test_address_answers.h"

namespace {

[[maybe_unused]] const bool kInstalled = [] {
  trv::mailauto::Library::instance().TEST_setDialogsSource(
      [] { return trv::mailauto::TestAddressAnswers::fromEnvironment(); });
  return true;
}();

}  // namespace
