/*
 * Wraps Simple MAPI for the inbox window. loadInbox walks message ids with MAPIFindNext and reads
 * each message with kMapiSuppressAttach into a list entry. readMessage and extractAttachment read
 * one message by id, copy what they need out of the MAPI buffer and free it at once.
 * extractAttachment copies one attachment file to the chosen target through a replacement file.
 * buildInboxOutgoing turns a draft into a message and its send flags, and sendResultText turns a
 * send result into the text shown.
 */
#include "cases/mailwin/inbox.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "cases/sendmail/outgoing_mail.h"
#include "runtime/platform/replacement_file.h"

namespace trv::cases {
namespace {

// True for an empty string as well.
bool blank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

// The sender stays empty without an originator, and attachments past kMaxAttachments are dropped.
ShownMessage shown(const mail::MapiMessage& m) {
  ShownMessage out;
  out.subject = m.subject;
  if (m.originator) out.from = m.originator->address;
  out.text = m.noteText;
  out.date = m.dateReceived;
  for (std::size_t i = 0; i < m.files.size() && i < mail::kMaxAttachments; ++i)
    out.attachments.push_back({m.files[i].fileName, m.files[i].pathName});
  return out;
}

// Copies `from` over `target` as a whole: written beside it and renamed into place when
// complete. The folder is the user's choice and may be one others write: a link at the target
// is refused, never written through.
bool copyOver(const std::filesystem::path& from, const std::filesystem::path& target,
              std::string* detail) {
  // The source is opened before the replacement is created, so an unreadable source leaves the
  // target untouched.
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    if (detail) *detail = "cannot read " + from.string();
    return false;
  }
  std::optional<platform::ReplacementFile> file;
  platform::FileResult r = platform::ReplacementFile::create(target, &file);
  char buffer[65536];
  // The last read may be short: gcount gives the bytes actually read, so the final partial chunk
  // is still appended. The loop stops at the first refused append.
  while (r.ok() && in) {
    in.read(buffer, sizeof buffer);
    r = file->append(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
  }
  // The normal end sets eof and fail; only bad marks a read error.
  if (r.ok() && in.bad())
    r = {platform::FileStatus::kCannotWrite, 0, "cannot read " + from.string()};
  if (r.ok()) r = file->commit();
  if (!r.ok() && detail)
    *detail = r.status == platform::FileStatus::kTargetIsLink
                  ? target.string() + " is a link, which is never written through"
                  : r.text;
  return r.ok();
}

}  // namespace

std::vector<InboxEntry> loadInbox(mail::SimpleMapi& mapi, mail::MapiHandle session) {
  std::vector<InboxEntry> out;
  std::set<std::string> seen;
  std::string id;
  for (;;) {
    const std::string seed = id;
    // Each call is seeded with the previous id; the empty first seed starts at the first message.
    // Any FindNext failure ends the list.
    if (mapi.MAPIFindNext(session, 0, "", seed, 0, 0, id) != mail::MapiSuccess) break;
    if (!seen.insert(id).second) break;  // no further message, or the mail system went round
    const mail::MapiMessage* m = nullptr;
    const mail::MapiResult read =
        mapi.MAPIReadMail(session, 0, id, mail::kMapiSuppressAttach, 0, m);
    if (read == mail::MapiSuccess && m) {
      // Everything is copied out before the buffer is freed, because m points into MAPI's buffer.
      const ShownMessage shownMessage = shown(*m);
      (void)mapi.MAPIFreeBuffer(m);
      out.push_back({id, shownMessage.from, shownMessage.subject, shownMessage.date,
                     !shownMessage.attachments.empty()});
      continue;
    }
    if (m) (void)mapi.MAPIFreeBuffer(m);
    // A message that cannot be read keeps its entry, empty, so that it can still be deleted;
    // any other failure ends the load.
    if (read != mail::MapiFailure) break;
    out.push_back({id, {}, {}, {}, false});
  }
  return out;
}

std::optional<ShownMessage> readMessage(mail::SimpleMapi& mapi, mail::MapiHandle session,
                                        std::string_view messageId, std::uint32_t flags) {
  const mail::MapiMessage* m = nullptr;
  // Any failure, or a success with no message, gives nullopt.
  if (mapi.MAPIReadMail(session, 0, messageId, flags, 0, m) != mail::MapiSuccess || !m) return {};
  ShownMessage out = shown(*m);
  (void)mapi.MAPIFreeBuffer(m);
  return out;
}

std::string extractFileTypes(std::string_view name) {
  // The extension runs from the first dot and is lowercased: "Report.PDF  " gives "Attachment |
  // *.pdf | All Files | *.*", and "a.tar.gz" gives "*.tar.gz".
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "*.*";
  std::string ext(name.substr(dot));
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "Attachment | *" + ext + " | All Files | *.*";
}

std::string extractTitle(std::string_view name) {
  // For example "a.doc  " gives "Extract a.doc Attachment to...".
  const std::size_t end = name.find_last_not_of(' ');
  return "Extract " + std::string(end == std::string_view::npos ? "" : name.substr(0, end + 1)) +
         " Attachment to...";
}

ExtractResult extractAttachment(mail::SimpleMapi& mapi, mail::MapiHandle session,
                                std::string_view messageId, std::size_t index,
                                const std::filesystem::path& target, std::string* detail) {
  const mail::MapiMessage* m = nullptr;
  // Read without kMapiSuppressAttach, so the file entries carry pathName copies that can be copied
  // from.
  if (mapi.MAPIReadMail(session, 0, messageId, 0, 0, m) != mail::MapiSuccess || !m) {
    if (detail) *detail = mapi.lastDetail();
    return ExtractResult::ReadFailed;
  }
  // The file list is copied before the buffer is freed; the free's outcome is kept and reported
  // last.
  const std::vector<mail::MapiFileDesc> files = m->files;
  const bool freed = mapi.MAPIFreeBuffer(m) == mail::MapiSuccess;
  ExtractResult result = ExtractResult::Saved;
  if (index >= files.size() || files[index].pathName.empty()) {
    result = ExtractResult::NoSuchAttachment;
  } else {
    if (!copyOver(files[index].pathName, target, detail)) result = ExtractResult::WriteFailed;
  }
  // Every temporary attachment file is removed whatever the result, and removal errors are
  // ignored.
  for (const auto& f : files) {
    std::error_code ec;
    if (!f.pathName.empty()) std::filesystem::remove(f.pathName, ec);
  }
  // A failed free is reported only when the save itself succeeded.
  if (result == ExtractResult::Saved && !freed) return ExtractResult::FreeFailed;
  return result;
}

InboxOutgoing buildInboxOutgoing(const InboxDraft& d) {
  InboxOutgoing out;
  mail::MapiMessage& m = out.message;
  m.recips = d.chosen;
  // With fewer than two chosen recipients and typed To text, one To recipient named by the text
  // replaces them and keeps any other fields of the single chosen one; for example, one chosen
  // plus "Bob" gives one To recipient "Bob".
  if (d.chosen.size() < 2 && !blank(d.toText)) {
    mail::MapiRecipDesc r = d.chosen.empty() ? mail::MapiRecipDesc{} : d.chosen.front();
    r.recipClass = mail::kMapiTo;
    r.name = d.toText;
    m.recips = {r};
  }
  m.subject = d.subject;
  m.noteText = d.text;
  const std::size_t count = std::min(d.attachPaths.size(), mail::kMaxAttachments);
  for (std::size_t i = 0; i < count; ++i) {
    mail::MapiFileDesc f;
    f.position = static_cast<std::uint32_t>(2 * (i + 1));
    f.pathName = d.attachPaths[i];
    f.fileName = fileNameOf(d.attachPaths[i]);
    m.files.push_back(std::move(f));
  }
  if (count > 0) m.noteText = std::string(2 * count + 1, ' ') + m.noteText;
  // Subject blank or no recipient: the dialog flag lets the user complete the mail. The message
  // and the result carry the same flags.
  out.flags = blank(d.subject) || m.recips.empty() ? mail::kMapiDialog : 0;
  m.flags = out.flags;
  return out;
}

std::string sendResultText(std::uint32_t result) {
  switch (result) {
    // 0 and 1 give empty text, so no message is shown.
    case 0:
    case 1:
      return {};
    case 2:
      return "MS-Mail : Unspecified error(s) occurred!?";
    case 3:
      return "MS-Mail : Unsuccesful logon, no mail sent.";
    case 4:
      return "MS-Mail : You seem to be a little short on disk space!?";
    case 5:
      return "MS-Mail : Insuffucient Memory to send Mail!?";
    case 8:
      return "MS-Mail : The are too many sessions, no mail sent!?";
    case 9:
      return "MS-Mail : There were too many attachments, no mail sent!?";
    case 10:
      return "MS-Mail : There were too many recipients, no mail sent!?";
    case 11:
      return "MS-Mail : Attachment not found!?";
    case 14:
      return "MS-Mail : There is an unknown recipient!?";
    case 15:
      return "MS-Mail : Type of recipient must be MAPI_TO,MAPI_CC or MAPI_BCC!?";
    case 18:
      return "MS-Mail : Text in message too large to be sent.";
    case 19:
      return "MS-Mail : Invalid session pass to SendMail!?";
    case 21:
      return "MS-Mail : Duplicate Recipients!?";
    default: {
      // Any other result prints as eight zero-padded digits of its value modulo 100000000, for
      // example 26 gives "MS-Send Error - 00000026".
      char digits[16];
      std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(result % 100000000u));
      return std::string("MS-Send Error - ") + digits;
    }
  }
}

}  // namespace trv::cases
