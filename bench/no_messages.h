#pragma once
// A message sink for benchmarks, whose work must never raise a message: one aborts the run.

#include <cstdlib>
#include <string_view>

#include "runtime/data/message_sink.h"

namespace trv::bench {

class NoMessages final : public data::MessageSink {
 public:
  data::Level raise(int) override { std::abort(); }
  data::Level raiseWithText(int, std::string_view) override { std::abort(); }
  data::MessageButton showMessage(int, int, data::MessageButton) override { std::abort(); }
  void setFileName(std::string_view) override {}
  void setFieldName(std::string_view) override {}
};

}  // namespace trv::bench
