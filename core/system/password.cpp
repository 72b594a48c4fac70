/*
 * Lets the signed-on user change their password and signature in a modal window over their IDE
 * record, which is fetched by name on open. The new-password entry and the signature tab open up
 * only after the typed old password matches the stored one. The repeat entry appears only after a
 * non-blank new password. OK checks the repeat, writes the record, copies the signature into the
 * signed-on user and closes. When another station wrote the record meanwhile, OK takes that record
 * with this window's edits carried over, so a second OK can write them. Insert and delete requests
 * are refused in Init.
 */
#include "core/system/password.h"

#include "core/data/records.h"
#include "core/program/program_state.h"
#include "runtime/forms/message_catalog.h"
#include "runtime/forms/program_message.h"
#include "runtime/forms/record_use.h"
#include "runtime/text/charset.h"
#include "runtime/ui/ui_runtime.h"
#include "runtime/ui/window.h"

namespace trv::core {
namespace {

// Reads give the string; writes keep at most the first 20 bytes of the value's text. The string is
// captured by reference and must outlive the control.
ui::UseVar useText(std::string name, std::string& var) {
  return ui::UseVar{std::move(name), [&var] { return ui::Value{var}; },
                    [&var](const ui::Value& v) { var = ui::valueText(v).substr(0, 20); }};
}

struct SignatureEntry {
  int number;
  const char* prompt;
  const char* field;
  int width;
};

// One row for each signature field, giving its control number, prompt, IDE field name and width.
// The constructor remembers each row's field for history, and decl builds one tab row from each.
constexpr SignatureEntry kSignature[] = {
    {PassGreet, "Greet:", "IDE:Greet", 20},
    {PassFullName, "Full Name:", "IDE:FullName", 20},
    {PassPosition, "Position:", "IDE:Position", 30},
    {PassCompany, "Company:", "IDE:Company", 50},
    {PassEmail, "Email:", "IDE:Email", 99},
    {PassPhone, "Phone:", "IDE:Phone", 30},
    {PassFax, "Fax:", "IDE:Fax", 30},
};

// The window's own variables, made before the controller so that its controls can use them.
struct PasswordVariables {
  std::string oldPassword_, newPassword_, repeatPassword_;
};

class PasswordWindow final : private PasswordVariables, public forms::WindowController {
 public:
  // decl runs before s_ is set, so it works only from its parameters. Cancel closes the window
  // with ResponseCancelled.
  explicit PasswordWindow(ProgramState& s)
      : WindowController(s.forms, "UpdatePass", decl(s, *this)), s_(s) {
    UseFile(*s.dictionary.IdeRelations);
    AddCloseButton(PassCancel, forms::ResponseCancelled);
    // The window writes the user's record itself; the ditto key works on that record.
    HISTORYFILE = s.dictionary.IdeAccess.get();
    // With these remembered, the ditto key can fill each signature field from the remembered
    // record.
    for (const SignatureEntry& e : kSignature) RememberHistoryField(e.number);
  }

  data::Level Init() override {
    if (data::Level l = WindowController::Init(); l != data::LevelOk) return l;
    // Insert is refused with catalog message 20 and delete with 12. Either way the response is
    // cancelled and Init ends with LevelFatal.
    if (REQUEST == forms::RequestInsert || REQUEST == forms::RequestDelete) {
      (void)s_.AppMessages.Raise(REQUEST == forms::RequestInsert ? 20 : 12);
      RecordResponse(forms::ResponseCancelled);
      return data::LevelFatal;
    }
    return data::LevelOk;
  }

  void OnOpen() override {
    window().setTitle("Pass/Data change of " + text::toUtf8(s_.user.Name));
    // The signature tab stays disabled until the old password has been checked.
    window().setDisabled(PassSignatureTab, true);
    if (!fetchUser()) {
      forms::tell(s_.forms, "User Not Found");
      window().close();
      return;
    }
    // The new-password variable starts as the stored password; oldTyped clears it once the old
    // password matches.
    newPassword_ = text::toUtf8(user().PassWord.view());
    window().display();
  }

  data::Level HandleAccepted() override {
    switch (event().control) {
      case PassOld:
        oldTyped();
        return data::LevelNotify;
      case PassNew:
        window().update(PassNew);
        // The repeat entry appears, and takes the cursor, only for a non-blank new password.
        if (!text::clip(newPassword_).empty()) {
          window().setHidden(PassRepeatPrompt, false);
          window().setHidden(PassRepeat, false);
          window().select(PassRepeat);
        }
        return data::LevelNotify;
      case PassOk:
        save();
        return data::LevelNotify;
      default:
        return WindowController::HandleAccepted();
    }
  }

 private:
  static ui::WindowDecl decl(ProgramState& s, PasswordVariables& v) {
    data::FileAccess& ide = *s.dictionary.IdeAccess;
    ui::WindowDecl d;
    d.title = "Update the IDE File";
    d.kind = ui::WindowKind::Modal;
    auto& c = d.controls;
    c.push_back(ui::sheet("?Sheet").withNumber(PassSheet));
    c.push_back(ui::tab("?Tab:Password", "Password").withNumber(PassTab).in(PassSheet));
    c.push_back(ui::prompt("?OldPrompt", "Old Password").withNumber(3).at(1, 1).in(PassTab));
    c.push_back(ui::entry("?OldPassword", "@s20", useText("OldPassword", v.oldPassword_))
                    .withNumber(PassOld)
                    .asPassword()
                    .at(1, 2)
                    .in(PassTab));
    c.push_back(ui::prompt("?NewPrompt", "New Password")
                    .withNumber(PassNewPrompt)
                    .at(2, 1)
                    .in(PassTab)
                    .asHidden());
    c.push_back(ui::entry("?NewPassword", "@s20", useText("NewPassword", v.newPassword_))
                    .withNumber(PassNew)
                    .asPassword()
                    .at(2, 2)
                    .in(PassTab)
                    .asHidden());
    c.push_back(ui::prompt("?RepeatPrompt", "Repeat :")
                    .withNumber(PassRepeatPrompt)
                    .at(3, 1)
                    .in(PassTab)
                    .asHidden());
    c.push_back(ui::entry("?RepeatPassword", "@s20", useText("RepeatPassword", v.repeatPassword_))
                    .withNumber(PassRepeat)
                    .asPassword()
                    .at(3, 2)
                    .in(PassTab)
                    .asHidden());
    c.push_back(ui::tab("?Tab:Signature", "Signature").withNumber(PassSignatureTab).in(PassSheet));
    int row = 1;
    for (const SignatureEntry& e : kSignature) {
      // Each prompt takes the number one below its entry's, except the email prompt, which takes
      // 19.
      c.push_back(ui::prompt(std::string("?Prompt:") + e.field, e.prompt)
                      .withNumber(e.number == PassEmail ? 19 : e.number - 1)
                      .at(row, 1)
                      .in(PassSignatureTab));
      // The width sets both the picture and the size: width 99 gives "@s99".
      auto entry = ui::entry(std::string("?") + e.field, "@s" + std::to_string(e.width),
                             forms::useRecordField(ide, e.field))
                       .withNumber(e.number)
                       .at(row, 2)
                       .size(e.width)
                       .in(PassSignatureTab);
      if (e.number == PassEmail) entry.withTip("email addess");
      c.push_back(std::move(entry));
      ++row;
    }
    c.push_back(ui::button("?OK", "&OK").withNumber(PassOk).at(8, 1).asDefault());
    c.push_back(ui::button("?Cancel", "&Cancel").withNumber(PassCancel).at(8, 2));
    return d;
  }

  IdeRecord& user() { return s_.dictionary.IdeAccess->record<IdeRecord>(); }

  // Primes the buffer and looks the user up by name under IDE:KeyName. This replaces whatever the
  // buffer held, including signature edits not yet saved.
  bool fetchUser() {
    data::FileAccess& ide = *s_.dictionary.IdeAccess;
    ide.primeRecord();
    user().Name = s_.user.Name;
    return ide.fetch("IDE:KeyName") == store::Ok;
  }

  void oldTyped() {
    window().update(PassOld);
    // The record is fetched again, so the typed password is checked against the one stored now.
    if (!fetchUser()) {
      forms::tell(s_.forms, "Current User Not Found, Consult Administrator");
      window().close();
      return;
    }
    window().display();
    // The typed text is converted to the record's charset and clipped before it is compared with
    // the stored password.
    if (text::clip(text::fromUtf8(oldPassword_)) != user().PassWord.view()) {
      s_.env.ui.beep();
      // A wrong password gets a beep, is cleared and is selected again; nothing else opens up.
      oldPassword_.clear();
      window().display(PassOld);
      window().select(PassOld);
      return;
    }
    window().setHidden(PassNewPrompt, false);
    window().setHidden(PassNew, false);
    // The new entry starts empty, so leaving it blank keeps the old password when saving.
    newPassword_.clear();
    window().display(PassNew);
    window().select(PassNew);
    window().setText(PassSignatureTab, "Change Signature");
    window().setDisabled(PassSignatureTab, false);
  }

  void save() {
    window().update();
    // Both sides are clipped, so trailing blanks do not spoil the match.
    if (text::clip(repeatPassword_) != text::clip(newPassword_)) {
      forms::tell(s_.forms, "Wrong repetetion : try again");
      repeatPassword_.clear();
      window().display(PassRepeat);
      window().select(PassRepeat);
      return;
    }
    // A blank new password keeps the old one: the typed old password, or after a save refused
    // for another station's change, the password that station stored.
    if (!text::clip(newPassword_).empty()) {
      user().PassWord = text::fromUtf8(newPassword_);
    } else if (!keepStoredPassword_) {
      user().PassWord = text::fromUtf8(oldPassword_);
    }
    data::FileAccess& ide = *s_.dictionary.IdeAccess;
    // RecordChanged means another station wrote the record after it was read here. The user gets
    // catalog message 6, the fresh record is taken, and the window stays open for a second OK. Any
    // other failure also leaves the window open.
    const store::Code c = ide.put();
    if (c == store::RecordChanged) {
      (void)s_.AppMessages.Raise(6);
      takeFreshRecord();
      return;
    }
    if (c != store::Ok) {
      forms::tell(s_.forms, "Error Updating User Data");
      return;
    }
    // The saved record becomes the one the ditto key recalls.
    RememberHistoryRecord();
    SignedOnUser& u = s_.user;
    const IdeRecord& r = user();
    u.Greet = r.Greet.str();
    // For the signed-on user, the full name is cut to 20 bytes and the phone to 16; the other
    // fields are copied whole.
    u.FullName = r.FullName.str().substr(0, 20);
    u.Position = r.Position.str();
    u.Company = r.Company.str();
    u.Email = r.Email.str();
    u.Phone = r.Phone.str().substr(0, 16);
    u.Fax = r.Fax.str();
    RecordResponse(forms::ResponseCompleted);
    window().close();
  }

  // Another station wrote the user's record meanwhile (an administrator's change of level or
  // password): hold what it stored, with only what this window edits carried over as typed (a
  // new password, the signature), so that a second OK writes those alone.
  void takeFreshRecord() {
    data::FileAccess& ide = *s_.dictionary.IdeAccess;
    // The typed buffer and record are copied before reget overwrites them.
    const store::RecordBuffer typedBuffer = ide.buffer();
    const IdeRecord typed = user();
    if (ide.reget(ide.position()) != store::Ok) {
      ide.buffer() = typedBuffer;  // gone meanwhile: the second OK says so
      return;
    }
    IdeRecord& r = user();
    if (text::clip(newPassword_).empty()) {
      // With no new password typed, the next save must keep the stored password instead of writing
      // back the old one typed here.
      keepStoredPassword_ = true;
    } else {
      r.PassWord = typed.PassWord;
    }
    r.Greet = typed.Greet;
    r.FullName = typed.FullName;
    r.Position = typed.Position;
    r.Company = typed.Company;
    r.Email = typed.Email;
    r.Phone = typed.Phone;
    r.Fax = typed.Fax;
    window().display();
  }

  ProgramState& s_;
  bool keepStoredPassword_ = false;
};

}  // namespace

void UpdatePass(ProgramState& s) {
  // The modal window lives on this stack until Run returns.
  PasswordWindow w(s);
  w.Run();
}

void registerUpdatePass(ProgramState& s) {
  // Runs on the caller's thread. `s` is captured by reference and must outlive each call.
  s.procedures.add("UpdatePass", forms::onCallersThread([&s](std::string_view) { UpdatePass(s); }));
}

}  // namespace trv::core
