#pragma once

#include <string_view>

#include "runtime/strings/byte_string.h"

namespace velko {

// An operand of a string operation. A constant or a variable is only read; an intermediate
// result (a ByteString passed as an rvalue) belongs to the operation, which releases it once
// it has copied it.
class Operand {
 public:
  Operand(const char* constant) : view_(constant) {}
  Operand(std::string_view constant) : view_(constant) {}
  Operand(const ByteString& variable) : string_(&variable), view_(variable.view()) {}
  Operand(ByteString&& intermediate)
      : owned_(std::move(intermediate)), string_(&owned_), view_(owned_.view()) {}
  Operand(Operand&& other) noexcept
      : owned_(std::move(other.owned_)),
        string_(other.string_ == &other.owned_ ? &owned_ : other.string_),
        view_(other.view_) {}
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;

  std::string_view view() const { return view_; }
  std::size_t size() const { return view_.size(); }
  // The string behind the operand, or null for a constant.
  const ByteString* string() const { return string_; }
  bool is_intermediate() const { return string_ == &owned_; }
  // Takes the intermediate result over, without a copy.
  ByteString take() { return std::move(owned_); }
  // Gives an intermediate result's room back; a variable keeps its text.
  void release() { owned_.release(); }

 private:
  ByteString owned_;
  const ByteString* string_ = nullptr;
  std::string_view view_;
};

}  // namespace velko
