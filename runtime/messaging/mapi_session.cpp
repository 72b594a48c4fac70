/*
 * Implements the MAPI.Session automation object. Each SessionObject holds a SessionState that it
 * passes to every folder, message and recipient list it hands out. Logon opens the profile's mail
 * settings, logs on to a MailSystem and opens the Maildir with its subfolders, and it stores the
 * results in the state only after every step has succeeded. Logoff releases the same resources.
 * Any member other than Logon and Logoff fails until a logon has succeeded. Registration wraps
 * makeMapiSession so that each created object takes its environment from the supplied function at
 * that moment.
 */
#include "runtime/messaging/mapi_session.h"

#include "runtime/mail/mail_address.h"
#include "runtime/messaging/folders.h"
#include "runtime/messaging/messages.h"
#include "runtime/messaging/session_state.h"

namespace trv::messaging {
namespace fs = std::filesystem;
using automation::Arguments;
using automation::sameName;
using automation::Value;
using namespace detail;

namespace {

// The folder whose settings a profile names; nothing for a name that could leave the folder.
std::optional<fs::path> profileFolder(const fs::path& configFolder, std::string_view profile) {
  // The checks and the path both use the text that trimmed returns, so the name that is checked is
  // the name that is used.
  const std::string_view name = mail::trimmed(profile);
  if (name.empty()) return configFolder;
  // A slash or NUL could take the path outside profiles/ or cut it short, and "." or ".." would
  // resolve to profiles/ itself or to its parent. A name such as "..x" is accepted because it
  // stays inside profiles.
  if (name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return std::nullopt;
  return configFolder / "profiles" / std::string(name);
}

class SessionObject final : public automation::Object {
 public:
  // The state is held through a shared pointer, and objects handed out later receive the same
  // pointer, so they can outlive this session object.
  explicit SessionObject(MessagingEnvironment env) : state_(std::make_shared<SessionState>()) {
    state_->env = std::move(env);
  }
  // Logging off here releases the mail system's handle even when the caller never calls Logoff.
  ~SessionObject() override { logoff(); }

  automation::MemberShape shape(std::string_view m) const override {
    // WholeText makes the whole parenthesised text a single argument, so an ID is never split at
    // commas.
    if (sameName(m, "GetFolder") || sameName(m, "GetMessage"))
      return {automation::ArgumentStyle::WholeText, {}};
    if (sameName(m, "Logon"))
      return {automation::ArgumentStyle::Named,
              {"ProfileName", "ProfilePassword", "ShowDialog", "NewSession", "ParentWindow"}};
    if (sameName(m, "AddressBook"))
      return {automation::ArgumentStyle::Named, {"Title", "RecipLists", "ParentWindow"}};
    return {};
  }

  std::optional<Value> get(std::string_view m, const Arguments& args) override {
    // A successful Logon answers an empty value. A failure answers nothing, and so does a second
    // Logon while already logged on.
    if (sameName(m, "Logon")) return logon(args) ? std::optional<Value>(Value()) : std::nullopt;
    if (sameName(m, "Logoff")) {
      logoff();
      return Value();
    }
    SessionState& s = *state_;
    // Logon and Logoff are handled above this check, and every other member needs an open session.
    if (!s.loggedOn) return std::nullopt;
    if (sameName(m, "Name")) return Value(s.settings.fromName);
    if (sameName(m, "Inbox")) return folder(kInboxId);
    // The Outbox is looked up by its Maildir++ name with the leading dot, while the Inbox uses
    // kInboxId.
    if (sameName(m, "Outbox")) return folder(".Outbox");
    // A call without an argument is treated the same as GetFolder("").
    if (sameName(m, "GetFolder")) return folder(automation::firstArgument(args).value_or(""));
    if (sameName(m, "GetMessage")) {
      automation::ObjectPtr message =
          findMessage(state_, automation::firstArgument(args).value_or(""));
      if (!message) return std::nullopt;
      return Value(std::move(message));
    }
    if (sameName(m, "AddressBook")) return addressBook(args);
    return std::nullopt;
  }

  bool set(std::string_view, std::string_view) override { return false; }

 private:
  std::optional<Value> folder(std::string_view id) {
    auto info = folderById(*state_, id);
    if (!info) return std::nullopt;
    return Value(makeFolder(state_, *info));
  }

  bool logon(const Arguments& args) {
    SessionState& s = *state_;
    // An empty folder would read the settings of whatever folder the caller works in.
    if (s.loggedOn || s.env.configFolder.empty()) return false;
    auto folder = profileFolder(s.env.configFolder,
                                automation::namedArgument(args, "ProfileName").value_or(""));
    if (!folder) return false;
    mail::SettingsLoad load = mail::loadMailSettings(*folder);
    if (load.status != mail::SettingsStatus::Loaded) return false;
    // The system is built on the profile folder, with the clock and the optional replacement
    // transport taken from the environment.
    auto system = std::make_unique<mail::MailSystem>(
        mail::MailEnvironment{*folder, s.env.clock, s.env.transport});
    system->setDialogs(s.env.dialogs);
    mail::MapiHandle handle = 0;
    // The credentials and the window are passed empty.
    if (system->MAPILogon(0, "", "", mail::kMapiNewSession, 0, handle) != mail::MapiSuccess)
      return false;
    auto inbox = mail::Maildir::open(load.settings.maildir);
    std::optional<mail::Maildir> trash;
    // The Maildir is accepted only when its Outbox and Sent subfolders open and its Trash opens
    // too. A missing one resets inbox, which makes the check below fail. Trash is kept because
    // Delete moves messages into it.
    if (inbox) {
      for (const char* standard : {"Outbox", "Sent"})
        if (!inbox->subfolder(standard)) inbox.reset();
      if (inbox) trash = inbox->subfolder("Trash");
    }
    if (!inbox || !trash) {
      (void)system->MAPILogoff(handle, 0, 0, 0);
      return false;
    }
    s.settings = std::move(load.settings);
    s.mail = std::move(system);
    s.handle = handle;
    s.inbox = std::move(inbox);
    s.trash = std::move(trash);
    s.loggedOn = true;
    // The counter changes on every successful logon and every logoff.
    ++s.logon;
    return true;
  }

  void logoff() {
    SessionState& s = *state_;
    if (!s.loggedOn) return;
    (void)s.mail->MAPILogoff(s.handle, 0, 0, 0);
    s.mail.reset();
    s.handle = 0;
    s.inbox.reset();
    s.trash.reset();
    s.loggedOn = false;
    ++s.logon;
  }

  std::optional<Value> addressBook(const Arguments& args) {
    SessionState& s = *state_;
    // RecipLists=1 passes 1 to the mail system. RecipLists=0, a negative value, a non-number or no
    // argument keeps 3.
    std::uint32_t lists = 3;  // To, CC and BCC unless the caller asks for fewer
    if (auto n = numberOf(automation::namedArgument(args, "RecipLists").value_or("0")); n && *n > 0)
      lists = static_cast<std::uint32_t>(*n);
    std::uint32_t count = 0;
    const mail::MapiRecipList* chosen = nullptr;
    const mail::MapiResult r =
        s.mail->MAPIAddress(s.handle, 0, automation::namedArgument(args, "Title").value_or(""),
                            lists, "", {}, 0, 0, count, chosen);
    if (r != mail::MapiSuccess || !chosen) return std::nullopt;
    // The recipients are copied into the list object before the mail system's buffer is freed, so
    // the object keeps no pointer into that buffer.
    automation::ObjectPtr list = makeRecipientList(state_, *chosen);
    (void)s.mail->MAPIFreeBuffer(chosen);
    return Value(std::move(list));
  }

  State state_;
};

}  // namespace

automation::ObjectPtr makeMapiSession(MessagingEnvironment env) {
  return std::make_shared<SessionObject>(std::move(env));
}

void registerMapiSession(automation::ClassRegistry& classes,
                         std::function<MessagingEnvironment()> env) {
  // env() is called each time an object is created, not at registration, so each new object sees
  // what the function returns at that moment.
  classes.add(kMapiSessionClass, [env = std::move(env)] { return makeMapiSession(env()); });
}

}  // namespace trv::messaging
