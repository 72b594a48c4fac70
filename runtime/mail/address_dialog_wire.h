#pragma once
// The address-book request and its answer as text, for an address book shown by a program of
// its own (the mail library's callers have no desktop of ours to show it on). One record a
// line, fields separated by tabs; a tab, line feed, carriage return or backslash inside a field
// is escaped with a backslash. Texts travel as the mail system holds them. Pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/mail/mail_dialogs.h"

namespace trv::mail {

std::string encodeAddressRequest(const AddressRequest& request);
// Nothing when the text is not a request encodeAddressRequest wrote.
std::optional<AddressRequest> decodeAddressRequest(std::string_view text);

// The recipients chosen; an empty text stands for a cancel.
std::string encodeAddressAnswer(const std::optional<std::vector<MapiRecipDesc>>& chosen);
// Nothing for a cancel, or for a text that is no answer.
std::optional<std::vector<MapiRecipDesc>> decodeAddressAnswer(std::string_view text);

}  // namespace trv::mail
