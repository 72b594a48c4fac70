/*
 * Builds the automation objects below a folder: the Messages collection, messages stored in a
 * Maildir, and their sender, recipients and attachments. It also builds the new-message objects
 * used to compose and send mail. Every object is a Bound holding the session state, and every get
 * and set first checks live(). A stored message parses its file once, on first need, and shares
 * the parsed mail with its attachment objects. A new message keeps a Draft that its two list
 * objects hold strongly and its recipients and attachments hold weakly; every draft object fails
 * once the draft is done.
 */
#include "runtime/messaging/messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/mail/address_book.h"
#include "runtime/mail/mime_reader.h"
#include "runtime/mail/recipients.h"
#include "runtime/text/charset.h"

namespace trv::messaging::detail {
namespace fs = std::filesystem;
using automation::Arguments;
using automation::ObjectPtr;
using automation::sameName;
using automation::Value;

namespace {

// Item(n) counts from 1: with count 3, Item(1) gives index 0 and Item(3) gives index 2. Item(0),
// Item(4), a negative value or a non-number gives nothing, and an empty list refuses every n.
std::optional<std::size_t> itemIndex(const Arguments& args, std::size_t count) {
  auto n = numberOf(automation::firstArgument(args).value_or(""));
  if (!n || *n < 1 || static_cast<std::size_t>(*n) > count) return std::nullopt;
  return static_cast<std::size_t>(*n - 1);
}

// Writes data to path whole: into a new file beside it, put in its place once complete, so an
// existing file is replaced entirely or not at all. The bytes come from a stranger's mail: a file
// replaced keeps only its read and write bits (never set-user-ID, set-group-ID or execute), and
// with `replace` false an existing name, a dangling link included, is refused.
bool writeWhole(const fs::path& path, std::string_view data, bool replace) {
  // A path such as "dir/" has no file name and is refused before any file is created.
  if (path.empty() || !path.has_filename()) return false;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // For the target "out/a.pdf" the temporary file is "out/.a.pdf.trv-XXXXXX". It sits in the same
  // folder so that the final rename or link stays within that folder. mkostemp replaces the X
  // characters and creates the file exclusively.
  std::string temp = (folder / ("." + path.filename().string() + ".trv-XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old {};
  // lstat examines the name itself rather than a link's target, so a dangling link counts as
  // existing. A link, or any file that is not regular, does not lend its mode.
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  // Refusing here happens before any byte is written, and the empty temporary file is removed.
  if (exists && !replace) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  ::fchmod(fd, exists && S_ISREG(old.st_mode) ? (old.st_mode & 0666) : 0644);
  int err = 0;
  // The loop continues after a short write from where it stopped and retries on EINTR. Any other
  // error stops the loop and keeps its errno.
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes are flushed before the name is switched over to the new file.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0) {
    // A link fails when the name has come to exist meanwhile; a rename would replace it.
    const int put =
        replace ? ::rename(temp.c_str(), path.c_str()) : ::link(temp.c_str(), path.c_str());
    if (put != 0) err = errno;
  }
  // After a link both names refer to the file, so the temporary name is removed. After a failure
  // it is removed as well, and only a successful rename leaves nothing to clean up.
  if (err != 0 || !replace) ::unlink(temp.c_str());
  return err == 0;
}

// These small wrappers build the optional Value that every get member returns.
std::optional<Value> text(std::string s) {
  return Value(std::move(s));
}
std::optional<Value> number(std::int64_t n) {
  return Value(n);
}
std::optional<Value> nothing() {
  return Value();
}
std::optional<Value> object(ObjectPtr o) {
  return Value(std::move(o));
}

// Shows an address as an address-book entry. Name falls back to the address when the name is blank
// and is passed through outText, while Address is returned unchanged and Type is the fixed text
// "SMTP".
class AddressEntryObject final : public Bound {
 public:
  AddressEntryObject(State state, mail::MailAddress address)
      : Bound(std::move(state)), address_(std::move(address)) {}
  std::optional<Value> get(std::string_view m, const Arguments&) override {
    if (!live()) return std::nullopt;
    if (sameName(m, "Name"))
      return text(outText(address_.name.empty() ? address_.address : address_.name));
    if (sameName(m, "Address")) return text(address_.address);
    if (sameName(m, "Type")) return text("SMTP");
    return std::nullopt;
  }
  bool set(std::string_view, std::string_view) override { return false; }

 private:
  mail::MailAddress address_;
};

// A recipient as read: of a received message, or of the address book's answer.
class RecipientObject final : public Bound {
 public:
  RecipientObject(State state, mail::MapiRecipDesc r) : Bound(std::move(state)), r_(std::move(r)) {}
  std::optional<Value> get(std::string_view m, const Arguments&) override {
    if (!live()) return std::nullopt;
    // Name is returned as stored; StoredMessage has already converted it when it built the list.
    if (sameName(m, "Name")) return text(r_.name);
    if (sameName(m, "Address")) return text(r_.address);
    if (sameName(m, "Type")) return number(r_.recipClass);
    return std::nullopt;
  }
  bool set(std::string_view, std::string_view) override { return false; }

 private:
  mail::MapiRecipDesc r_;
};

// Keeps its own copy of the recipients. Each Item call makes a new read-only RecipientObject from
// a copy of the entry, so two calls for the same n give distinct objects with equal values.
class RecipientListObject final : public Bound {
 public:
  RecipientListObject(State state, std::vector<mail::MapiRecipDesc> list)
      : Bound(std::move(state)), list_(std::move(list)) {}
  std::optional<Value> get(std::string_view m, const Arguments& args) override {
    if (!live()) return std::nullopt;
    if (sameName(m, "Count")) return number(static_cast<std::int64_t>(list_.size()));
    if (sameName(m, "Item")) {
      auto i = itemIndex(args, list_.size());
      if (!i) return std::nullopt;
      return object(std::make_shared<RecipientObject>(state_, list_[*i]));
    }
    return std::nullopt;
  }
  bool set(std::string_view, std::string_view) override { return false; }

 private:
  std::vector<mail::MapiRecipDesc> list_;
};

// An attachment of a received message.
class ReceivedAttachment final : public Bound {
 public:
  // The attachment is held as an index into the shared parsed mail. This object keeps the mail
  // alive, and the index was checked against that same mail's attachments.
  ReceivedAttachment(State state, std::shared_ptr<const mail::ParsedMail> mail, std::size_t index)
      : Bound(std::move(state)), mail_(std::move(mail)), index_(index) {}

  automation::MemberShape shape(std::string_view m) const override {
    if (sameName(m, "WriteToFile") || sameName(m, "WriteToNewFile"))
      return {automation::ArgumentStyle::WholeText, {}};
    return {};
  }
  std::optional<Value> get(std::string_view m, const Arguments& args) override {
    if (!live()) return std::nullopt;
    const mail::ParsedAttachment& a = mail_->attachments[index_];
    // Name is converted by outText, while Source keeps the parsed UTF-8 file name.
    if (sameName(m, "Name")) return text(outText(a.fileName));
    if (sameName(m, "Source")) return text(a.fileName);  // a file name, as paths are
    // Type 1 and Position -1 are the same for every received attachment.
    if (sameName(m, "Type")) return number(1);
    if (sameName(m, "Position")) return number(-1);
    if (sameName(m, "Index")) return number(static_cast<std::int64_t>(index_ + 1));
    if (sameName(m, "WriteToFile") || sameName(m, "WriteToNewFile")) {
      auto path = automation::firstArgument(args);
      if (!path) return std::nullopt;
      // WriteToFile replaces an existing file, while WriteToNewFile refuses a name that already
      // exists.
      if (!writeWhole(fs::path(*path), a.data, sameName(m, "WriteToFile"))) return std::nullopt;
      return nothing();
    }
    return std::nullopt;
  }
  // Assigning a path to WriteToFile or WriteToNewFile acts as a call with that path, and the
  // assignment succeeds only if the write does.
  bool set(std::string_view m, std::string_view value) override {
    return (sameName(m, "WriteToFile") || sameName(m, "WriteToNewFile")) &&
           get(m, {{{}, std::string(value)}}).has_value();
  }

 private:
  std::shared_ptr<const mail::ParsedMail> mail_;
  std::size_t index_;
};

class ReceivedAttachments final : public Bound {
 public:
  ReceivedAttachments(State state, std::shared_ptr<const mail::ParsedMail> mail)
      : Bound(std::move(state)), mail_(std::move(mail)) {}
  std::optional<Value> get(std::string_view m, const Arguments& args) override {
    if (!live()) return std::nullopt;
    if (sameName(m, "Count")) return number(static_cast<std::int64_t>(mail_->attachments.size()));
    if (sameName(m, "Item")) {
      auto i = itemIndex(args, mail_->attachments.size());
      if (!i) return std::nullopt;
      // Each attachment object shares the same parsed mail, so the message is parsed only once.
      return object(std::make_shared<ReceivedAttachment>(state_, mail_, *i));
    }
    return std::nullopt;
  }
  bool set(std::string_view, std::string_view) override { return false; }

 private:
  std::shared_ptr<const mail::ParsedMail> mail_;
};

// A message stored in a folder.
class StoredMessage final : public Bound {
 public:
  StoredMessage(State state, std::string folderId, mail::Maildir folder, mail::MaildirEntry entry)
      : Bound(std::move(state)),
        folderId_(std::move(folderId)),
        folder_(std::move(folder)),
        entry_(std::move(entry)) {}

  std::optional<Value> get(std::string_view m, const Arguments&) override {
    // Once the message has been deleted, every member fails, ID included. ID, Update and Delete
    // work without reading the file, and every other member parses the file first.
    if (!live() || deleted_) return std::nullopt;
    if (sameName(m, "ID")) return text(folderId_ + "/" + entry_.id);
    // Update changes nothing for a stored message and always succeeds.
    if (sameName(m, "Update")) return nothing();
    if (sameName(m, "Delete")) return remove() ? nothing() : std::nullopt;
    if (!load()) return std::nullopt;
    if (sameName(m, "Subject")) return text(outText(mail_->subject));
    if (sameName(m, "Text")) return text(outLines(mail_->text));
    if (sameName(m, "Sender")) {
      // A message without a sender (a file another program left) has a blank one.
      return object(
          std::make_shared<AddressEntryObject>(state_, mail_->from.value_or(mail::MailAddress{})));
    }
    if (sameName(m, "Recipients")) {
      // To recipients come first, then CC recipients; BCC is not listed. The class depends on
      // which vector is being walked. The shown name falls back to the address when the name is
      // blank and is converted by outText.
      std::vector<mail::MapiRecipDesc> list;
      for (const auto* addresses : {&mail_->to, &mail_->cc})
        for (const mail::MailAddress& a : *addresses)
          list.push_back({0, addresses == &mail_->to ? mail::kMapiTo : mail::kMapiCc,
                          outText(a.name.empty() ? a.address : a.name), a.address, ""});
      return object(std::make_shared<RecipientListObject>(state_, std::move(list)));
    }
    if (sameName(m, "Attachments"))
      return object(std::make_shared<ReceivedAttachments>(state_, mail_));
    return std::nullopt;
  }
  bool set(std::string_view, std::string_view) override { return false; }

 private:
  // The message where it is now (a reader may have moved it from new/ to cur/).
  std::optional<mail::MaildirEntry> locate() {
    // The remembered path is tried first. When the file is gone from it, the folder is searched by
    // identifier and the new entry is remembered, so later calls try the new place first. If find
    // fails, entry_ keeps the old path and nothing is returned.
    std::error_code ec;
    if (fs::is_regular_file(entry_.path, ec)) return entry_;
    auto moved = folder_.find(entry_.id);
    if (moved) entry_ = *moved;
    return moved;
  }

  bool load() {
    // Parsing happens only once, and later members reuse the result even if the file changes.
    if (mail_) return true;
    auto entry = locate();
    if (!entry) return false;
    std::string bytes;
    // A failed read leaves mail_ empty, so the next member that needs it tries again.
    if (!folder_.read(*entry, bytes).ok()) return false;
    // What another program delivered is shown as a mail reader shows it, even with no header.
    mail_ = std::make_shared<const mail::ParsedMail>(mail::parseMailOrText(bytes));
    return true;
  }

  // Into the trash; out of the trash for good.
  bool remove() {
    auto entry = locate();
    if (!entry || !state_->trash) return false;
    // A message that is already in the session's Trash is deleted from disk. Any other message is
    // moved into Trash with the flag "S".
    if (folder_.root() == state_->trash->root()) {
      std::error_code ec;
      if (!fs::remove(entry->path, ec)) return false;
    } else if (!folder_.moveTo(*entry, *state_->trash, "S").ok()) {
      return false;
    }
    // Without a Trash folder, or when the file cannot be found or moved, nothing is marked and the
    // message stays usable.
    deleted_ = true;
    return true;
  }

  std::string folderId_;
  mail::Maildir folder_;
  mail::MaildirEntry entry_;
  std::shared_ptr<const mail::ParsedMail> mail_;
  bool deleted_ = false;
};

// --- new messages ---

struct Draft;

// Holds the draft weakly, so the draft's list that owns this recipient forms no ownership cycle.
// Every member fails once the draft is gone or done.
class DraftRecipient final : public Bound {
 public:
  DraftRecipient(State state, std::weak_ptr<Draft> draft)
      : Bound(std::move(state)), draft_(std::move(draft)) {
    desc.recipClass = mail::kMapiTo;
  }
  std::optional<Value> get(std::string_view m, const Arguments& args) override;
  bool set(std::string_view m, std::string_view value) override;
  mail::MapiRecipDesc desc;  // class To until set

 private:
  std::weak_ptr<Draft> draft_;
};

class DraftAttachment final : public Bound {
 public:
  DraftAttachment(State state, std::weak_ptr<Draft> draft)
      : Bound(std::move(state)), draft_(std::move(draft)) {}
  automation::MemberShape shape(std::string_view m) const override {
    if (sameName(m, "ReadFromFile")) return {automation::ArgumentStyle::WholeText, {}};
    return {};
  }
  std::optional<Value> get(std::string_view m, const Arguments& args) override;
  bool set(std::string_view m, std::string_view value) override;
  std::string name;  // shown name, Windows-1252
  std::string path;  // the file read, once ReadFromFile succeeded
  std::int64_t type = 1;
  std::int64_t position = -1;

 private:
  std::weak_ptr<Draft> draft_;
};

struct Draft {
  std::string subject;
  std::string text;
  std::vector<std::shared_ptr<DraftRecipient>> recipients;
  std::vector<std::shared_ptr<DraftAttachment>> attachments;
  bool done = false;  // sent or thrown away

  template <class T>
  void drop(const T* item, std::vector<std::shared_ptr<T>>& list) {
    std::erase_if(list, [&](const auto& x) { return x.get() == item; });
  }
};

std::optional<Value> DraftRecipient::get(std::string_view m, const Arguments&) {
  auto draft = draft_.lock();
  if (!live() || !draft || draft->done) return std::nullopt;
  if (sameName(m, "Name")) return text(desc.name);
  if (sameName(m, "Address")) return text(desc.address);
  if (sameName(m, "Type")) return number(desc.recipClass);
  if (sameName(m, "Delete")) {
    // Delete only removes this recipient from the draft's list. The object keeps working while the
    // caller holds it, but Send no longer includes it.
    draft->drop(this, draft->recipients);
    return nothing();
  }
  // Resolve is tried as class To whatever the recipient's own class, and the showDialog argument
  // is not read. The address book is loaded again from the settings on every call. Only the
  // resolved address is kept. Any result other than exactly one recipient fails and leaves desc
  // unchanged.
  if (sameName(m, "Resolve")) {
    // A name the address book knows, or an address itself.
    mail::MapiRecipDesc probe = desc;
    probe.recipClass = mail::kMapiTo;
    const mail::AddressBook book = mail::loadAddressBook(state_->settings.addressBook);
    mail::RecipientResolution r = mail::resolveRecipients({probe}, book);
    if (r.result != mail::MapiSuccess || r.recipients.size() != 1) return std::nullopt;
    desc.address = r.recipients.front().address.address;
    return nothing();
  }
  return std::nullopt;
}

bool DraftRecipient::set(std::string_view m, std::string_view value) {
  auto draft = draft_.lock();
  if (!live() || !draft || draft->done) return false;
  if (sameName(m, "Name")) {
    desc.name = std::string(value);
    desc.address.clear();  // resolved again for the new name
    return true;
  }
  if (sameName(m, "Address")) {
    desc.address = std::string(value);
    return true;
  }
  if (sameName(m, "Type")) {
    auto n = numberOf(value);
    // A value outside kMapiTo to kMapiBcc, or one that is not a number, is refused and the class
    // is kept.
    if (!n || *n < mail::kMapiTo || *n > mail::kMapiBcc) return false;
    desc.recipClass = static_cast<std::uint32_t>(*n);
    return true;
  }
  return false;
}

std::optional<Value> DraftAttachment::get(std::string_view m, const Arguments& args) {
  auto draft = draft_.lock();
  if (!live() || !draft || draft->done) return std::nullopt;
  if (sameName(m, "Name")) return text(name);
  if (sameName(m, "Source")) return text(path);
  if (sameName(m, "Type")) return number(type);
  if (sameName(m, "Position")) return number(position);
  if (sameName(m, "Delete")) {
    draft->drop(this, draft->attachments);
    return nothing();
  }
  if (sameName(m, "ReadFromFile")) {
    auto file = automation::firstArgument(args);
    if (!file) return std::nullopt;
    std::error_code ec;
    // The file is only checked here. It must open for reading and be a regular file;
    // is_regular_file follows links, so a link to a regular file passes. Only the path is kept,
    // for Send.
    const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !fs::is_regular_file(*file, ec)) {
      if (fd >= 0) ::close(fd);
      return std::nullopt;
    }
    ::close(fd);
    path = *file;
    // An existing name is kept; otherwise the name becomes the path's file name, converted by
    // text::fromUtf8.
    if (name.empty()) name = text::fromUtf8(fs::path(*file).filename().string());
    return nothing();
  }
  return std::nullopt;
}

bool DraftAttachment::set(std::string_view m, std::string_view value) {
  auto draft = draft_.lock();
  if (!live() || !draft || draft->done) return false;
  if (sameName(m, "Name")) {
    name = std::string(value);
    return true;
  }
  // Type and Position accept any number. They are only stored and reported back, because send does
  // not pass them on.
  if (sameName(m, "Type") || sameName(m, "Position")) {
    auto n = numberOf(value);
    if (!n) return false;
    (sameName(m, "Type") ? type : position) = *n;
    return true;
  }
  // Assigning a path to ReadFromFile acts as calling it with that path.
  if (sameName(m, "ReadFromFile")) return get(m, {{{}, std::string(value)}}).has_value();
  return false;
}

// One template serves both Recipients and Attachments by selecting the draft's vector through a
// member pointer. It holds the draft strongly, so the draft lives as long as any list object does.
template <class Item>
class DraftList final : public Bound {
 public:
  DraftList(State state, std::shared_ptr<Draft> draft,
            std::vector<std::shared_ptr<Item>> Draft::*list)
      : Bound(std::move(state)), draft_(std::move(draft)), list_(list) {}
  std::optional<Value> get(std::string_view m, const Arguments& args) override {
    if (!live() || draft_->done) return std::nullopt;
    auto& items = (*draft_).*list_;
    if (sameName(m, "Count")) return number(static_cast<std::int64_t>(items.size()));
    if (sameName(m, "Item")) {
      auto i = itemIndex(args, items.size());
      if (!i) return std::nullopt;
      // Item returns the stored object itself, so changes made through it reach the draft.
      return object(items[*i]);
    }
    if (sameName(m, "Add")) {
      // The new item receives draft_ as a weak pointer, while the vector owns the item.
      items.push_back(std::make_shared<Item>(state_, draft_));
      return object(items.back());
    }
    return std::nullopt;
  }
  bool set(std::string_view, std::string_view) override { return false; }

 private:
  std::shared_ptr<Draft> draft_;
  std::vector<std::shared_ptr<Item>> Draft::*list_;
};

class DraftMessage final : public Bound {
 public:
  explicit DraftMessage(State state) : Bound(std::move(state)), draft_(std::make_shared<Draft>()) {}

  std::optional<Value> get(std::string_view m, const Arguments&) override {
    if (!live() || draft_->done) return std::nullopt;
    // A draft is stored in no folder, so its ID is empty.
    if (sameName(m, "ID")) return text("");
    if (sameName(m, "Subject")) return text(draft_->subject);
    if (sameName(m, "Text")) return text(draft_->text);
    if (sameName(m, "Recipients"))
      return object(
          std::make_shared<DraftList<DraftRecipient>>(state_, draft_, &Draft::recipients));
    if (sameName(m, "Attachments"))
      return object(
          std::make_shared<DraftList<DraftAttachment>>(state_, draft_, &Draft::attachments));
    if (sameName(m, "Update")) return nothing();
    // Delete marks the draft done, after which this message, its lists and its items all fail.
    if (sameName(m, "Delete")) {
      draft_->done = true;
      return nothing();
    }
    if (sameName(m, "Send")) return send() ? nothing() : std::nullopt;
    return std::nullopt;
  }
  bool set(std::string_view m, std::string_view value) override {
    if (!live() || draft_->done) return false;
    if (sameName(m, "Subject")) {
      draft_->subject = std::string(value);
      return true;
    }
    if (sameName(m, "Text")) {
      draft_->text = std::string(value);
      return true;
    }
    return false;
  }

 private:
  // Recipients and attachments are copied in list order. The draft is marked done only when the
  // mail system accepts the message, so after a failed Send the draft can be corrected and sent
  // again.
  bool send() {
    mail::MapiMessage message;
    message.subject = draft_->subject;
    message.noteText = draft_->text;
    for (const auto& r : draft_->recipients) message.recips.push_back(r->desc);
    for (const auto& a : draft_->attachments) {
      mail::MapiFileDesc f;
      f.pathName = a->path;  // empty when no file was read: the send fails on it
      f.fileName = a->name;
      message.files.push_back(std::move(f));
    }
    const mail::MapiResult r = state_->mail->MAPISendMail(state_->handle, 0, message, 0, 0);
    if (r != mail::MapiSuccess) return false;
    draft_->done = true;
    return true;
  }

  std::shared_ptr<Draft> draft_;
};

class MessagesObject final : public Bound {
 public:
  MessagesObject(State state, FolderInfo folder)
      : Bound(std::move(state)), folder_(std::move(folder)) {}

  std::optional<Value> get(std::string_view m, const Arguments& args) override {
    if (!live()) return std::nullopt;
    // Add needs no Maildir, so it works even for a folder that has none.
    if (sameName(m, "Add")) return object(std::make_shared<DraftMessage>(state_));
    auto maildir = maildirOf(*state_, folder_.id);
    // Count lists the folder again on every call and answers 0 when the folder has no Maildir.
    if (sameName(m, "Count"))
      return number(maildir ? static_cast<std::int64_t>(maildir->list().size()) : 0);
    if (!maildir) return std::nullopt;
    if (sameName(m, "Item")) {
      // Item also lists the folder again, so its numbering follows the folder's current content.
      const std::vector<mail::MaildirEntry> all = maildir->list();
      auto i = itemIndex(args, all.size());
      if (!i) return std::nullopt;
      return message(*maildir, all[*i]);
    }
    if (sameName(m, "GetFirst")) {
      // GetFirst takes a snapshot of the listing, and GetNext walks that snapshot. Messages that
      // arrive later are not seen until the next GetFirst.
      walk_ = maildir->list();
      cursor_ = 0;
      return current(*maildir);
    }
    if (sameName(m, "GetNext")) {
      // At the end the cursor stays at the snapshot's size, so every further GetNext returns
      // nothing.
      if (cursor_ < walk_.size()) ++cursor_;
      return current(*maildir);
    }
    return std::nullopt;
  }
  bool set(std::string_view, std::string_view) override { return false; }

 private:
  std::optional<Value> message(const mail::Maildir& maildir, const mail::MaildirEntry& entry) {
    return object(std::make_shared<StoredMessage>(state_, folder_.id, maildir, entry));
  }
  // The walk's message at the cursor, passing over messages gone since the walk began.
  std::optional<Value> current(const mail::Maildir& maildir) {
    // When an entry's file is gone, it is looked up by identifier, because a reader may have moved
    // it. An entry found nowhere is skipped, and the cursor moves past it.
    for (; cursor_ < walk_.size(); ++cursor_) {
      std::error_code ec;
      if (fs::is_regular_file(walk_[cursor_].path, ec)) return message(maildir, walk_[cursor_]);
      if (auto moved = maildir.find(walk_[cursor_].id)) return message(maildir, *moved);
    }
    return std::nullopt;
  }

  FolderInfo folder_;
  std::vector<mail::MaildirEntry> walk_;
  std::size_t cursor_ = 0;
};

}  // namespace

ObjectPtr makeMessages(State state, FolderInfo folder) {
  return std::make_shared<MessagesObject>(std::move(state), std::move(folder));
}

ObjectPtr findMessage(State state, std::string_view id) {
  // "INBOX/abc" splits into folder ID "INBOX" and identifier "abc". The split is at the first
  // slash, so only the identifier may contain further slashes. An ID with no slash, or one that
  // starts with a slash, gives nothing.
  const std::size_t slash = id.find('/');
  if (slash == std::string_view::npos || slash == 0) return nullptr;
  const std::string folderId(id.substr(0, slash));
  auto maildir = maildirOf(*state, folderId);
  if (!maildir) return nullptr;
  auto entry = maildir->find(id.substr(slash + 1));
  if (!entry) return nullptr;
  return std::make_shared<StoredMessage>(std::move(state), folderId, *maildir, *entry);
}

// The recipient list object keeps its own copy of the list.
ObjectPtr makeRecipientList(State state, const std::vector<mail::MapiRecipDesc>& list) {
  return std::make_shared<RecipientListObject>(std::move(state), list);
}

}  // namespace trv::messaging::detail
