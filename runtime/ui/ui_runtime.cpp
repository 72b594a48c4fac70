/*
 * Schedules program threads around one baton, batonOwner_, guarded by m_. A thread that waits,
 * yields or works outside sets its ThreadRec state, releases the baton and notifies everyone.
 * acquireLocked then gives the baton to a waiter only when nextRunnerLocked picks it, using
 * readyLocked to judge each record. The driver takes the same baton through holdWhenIdle once
 * idleLocked finds no thread ready. Windows sit in a z-order list and in per-thread stacks, and
 * only the innermost one of a thread takes its posted closes, tasks, timers and user actions. A
 * request to the user gets an empty slot in answers_, goes to the front end, and is waited on
 * until answer() fills the slot.
 */
#include "runtime/ui/ui_runtime.h"

#include <algorithm>
#include <filesystem>

#include "runtime/text/clock.h"
#include "runtime/ui/window.h"

namespace trv::ui {
namespace {

// Marks the baton as the driver's, apart from every program thread number (from 1) and from 0,
// which means free.
constexpr int kDriver = -1;
// 0 on any thread that is not a program thread; each thread has its own copy.
thread_local int tlsThread = 0;
thread_local UiRuntime* tlsRuntime = nullptr;

}  // namespace

UiRuntime::UiRuntime(const text::Clock& clock, FrontEnd& frontEnd)
    : clock_(clock), frontEnd_(frontEnd) {}

UiRuntime::~UiRuntime() {
  // Ending first wakes every waiting thread so its body can unwind before the joins. Adopted
  // threads have no handle here.
  endProgram();
  for (auto& t : handles_)
    if (t.joinable()) t.join();
}

int UiRuntime::currentThread() {
  return tlsThread;
}
UiRuntime* UiRuntime::current() {
  return tlsRuntime;
}

int UiRuntime::start(std::function<void()> body) {
  std::lock_guard lock(m_);
  if (ended_) return 0;
  // The lowest free number: with threads 1 and 3 running, the new thread is 2.
  int number = 1;
  while (threads_.count(number)) ++number;
  // The record exists before the thread, in state Starting, which counts as ready, so the idle
  // check already sees it.
  threads_[number] = ThreadRec{};
  handles_.emplace_back(&UiRuntime::threadMain, this, number, std::move(body));
  cv_.notify_all();
  return number;
}

void UiRuntime::threadMain(int number, std::function<void()> body) {
  tlsThread = number;
  tlsRuntime = this;
  {
    std::unique_lock lock(m_);
    // Blocks until the scheduler picks this thread; a ready thread that did not yield wins by
    // lowest number.
    acquireLocked(lock, number);
  }
  // A thread that reaches the baton only after the program ended skips its body.
  if (!ended()) body();
  std::lock_guard lock(m_);
  // Erased before the release, so waitFinished and a thread waiting for the others see it gone
  // when they wake.
  threads_.erase(number);
  releaseLocked();
}

int UiRuntime::adopt() {
  std::unique_lock lock(m_);
  if (ended_ || tlsThread != 0) return 0;
  int number = 1;
  while (threads_.count(number)) ++number;
  threads_[number].adopted = true;
  tlsThread = number;
  tlsRuntime = this;
  cv_.notify_all();
  // Returns only once this thread holds the baton, like a thread begun by start().
  acquireLocked(lock, number);
  return number;
}

void UiRuntime::leave() {
  std::lock_guard lock(m_);
  auto it = tlsRuntime == this ? threads_.find(tlsThread) : threads_.end();
  // Only an adopted thread leaves here; threads from start() leave when threadMain returns.
  if (it == threads_.end() || !it->second.adopted) return;
  threads_.erase(it);
  tlsThread = 0;
  tlsRuntime = nullptr;
  releaseLocked();
}

void UiRuntime::endProgram() {
  {
    std::lock_guard lock(m_);
    if (ended_) return;
    // With ended_ set, every thread waiting on an event or an answer becomes ready; the notify
    // wakes them.
    ended_ = true;
    cv_.notify_all();
  }
  // Called after the lock is dropped, as are all front end calls here.
  frontEnd_.programEnded();
}

bool UiRuntime::ended() const {
  std::lock_guard lock(m_);
  return ended_;
}

void UiRuntime::endSession() {
  {
    std::lock_guard lock(m_);
    if (ended_ || sessionEnding_) return;
    sessionEnding_ = true;
    // Every unanswered slot gets a default Answer, which the services read as cancelled, and their
    // threads become ready.
    for (auto& [id, a] : answers_)
      if (!a) a = Answer{};
    for (auto& [n, rec] : threads_)
      if (!rec.stack.empty()) rec.stack.back()->queue_.emplace_back(Event(EventCloseWindow));
    cv_.notify_all();
  }
  frontEnd_.sessionEnding();
}

bool UiRuntime::sessionEnding() const {
  std::lock_guard lock(m_);
  return ended_ || sessionEnding_;
}

std::vector<int> UiRuntime::threads() const {
  std::lock_guard lock(m_);
  std::vector<int> out;
  for (const auto& [n, rec] : threads_) out.push_back(n);
  return out;
}

void UiRuntime::awaitOtherThreads() {
  const int me = tlsThread;
  if (me == 0 || tlsRuntime != this) return;
  std::unique_lock lock(m_);
  // That state is ready only once no other non-adopted record is left, so the thread sleeps until
  // the others end.
  threads_[me].state = ThreadState::WaitingOthers;
  releaseLocked();
  acquireLocked(lock, me);
}

bool UiRuntime::readyLocked(const ThreadRec& rec) const {
  switch (rec.state) {
    // Starting, Yielding and Returning can always run; Running and Outside never count as ready.
    case ThreadState::Starting:
      return true;
    case ThreadState::Running:
      return false;
    case ThreadState::Yielding:
    case ThreadState::Returning:
      return true;
    case ThreadState::Outside:
      return false;
    case ThreadState::WaitingEvent:
      // The deadline is real time (steady_clock), not the runtime's clock.
      return ended_ || !rec.waitingOn->open_ || !rec.waitingOn->queue_.empty() ||
             (rec.deadline && std::chrono::steady_clock::now() >= *rec.deadline);
    case ThreadState::WaitingAnswer: {
      if (ended_) return true;
      auto it = answers_.find(rec.waitingFor);
      // A slot that was removed also counts, so the thread wakes rather than waiting for ever.
      return it == answers_.end() || it->second.has_value();
    }
    case ThreadState::WaitingOthers:
      // Compared by address to skip the thread's own record.
      return std::none_of(threads_.begin(), threads_.end(),
                          [&rec](const auto& t) { return &t.second != &rec && !t.second.adopted; });
  }
  return false;
}

bool UiRuntime::idleLocked() const {
  // An Outside thread keeps the program busy, because it will come back for the baton.
  if (batonOwner_ != 0) return false;
  return std::none_of(threads_.begin(), threads_.end(), [this](const auto& t) {
    return t.second.state == ThreadState::Outside || readyLocked(t.second);
  });
}

int UiRuntime::nextRunnerLocked() const {
  // Nobody is picked while any thread or the driver holds the baton.
  if (batonOwner_ != 0) return 0;
  // Threads that yielded go after every other thread that can run, the earliest first.
  int yielder = 0;
  std::uint64_t turn = 0;
  for (const auto& [n, rec] : threads_) {
    if (!readyLocked(rec)) continue;
    // The map runs in ascending order, so the lowest ready non-yielding thread wins. Yielders run
    // only when none is left, earliest yield first: thread 2 at turn 5 and thread 3 at turn 4 give
    // 3.
    if (rec.state != ThreadState::Yielding) return n;
    if (yielder == 0 || rec.yieldTurn < turn) {
      yielder = n;
      turn = rec.yieldTurn;
    }
  }
  return yielder;
}

bool UiRuntime::yieldBaton() {
  const int me = currentThread();
  std::unique_lock lock(m_);
  if (ended_) return false;
  // A caller that is not the baton's holder gets true at once and keeps running.
  if (me == 0 || current() != this || batonOwner_ != me) return true;
  const bool othersReady = std::any_of(threads_.begin(), threads_.end(), [&](const auto& t) {
    return t.first != me && readyLocked(t.second);
  });
  if (!othersReady) return true;
  ThreadRec& rec = threads_[me];
  rec.state = ThreadState::Yielding;
  // A counter that only grows, so each yield gets a later turn than every yield before it.
  rec.yieldTurn = ++yieldTurns_;
  releaseLocked();
  acquireLocked(lock, me);
  // False when the program ended while this thread waited.
  return !ended_;
}

void UiRuntime::withoutBaton(const std::function<void()>& work) {
  const int me = currentThread();
  std::unique_lock lock(m_);
  // Not holding the baton here, so work just runs on this thread.
  if (me == 0 || current() != this || batonOwner_ != me) {
    lock.unlock();
    work();
    return;
  }
  // Outside is neither ready nor idle, so other threads run while work does and the driver waits.
  threads_[me].state = ThreadState::Outside;
  releaseLocked();
  lock.unlock();
  work();
  lock.lock();
  // Returning is ready, so the thread competes for the baton again like a thread that did not
  // yield.
  threads_[me].state = ThreadState::Returning;
  acquireLocked(lock, me);
}

void UiRuntime::acquireLocked(std::unique_lock<std::mutex>& lock, int me) {
  // Each release notifies every waiter, and each one checks again whether it is now the one
  // picked.
  while (nextRunnerLocked() != me) {
    // A wait with a time limit wakes by itself once: it is ready from then on, and the next
    // release of the baton notifies it like any other ready thread.
    const auto& deadline = threads_[me].deadline;
    if (deadline && std::chrono::steady_clock::now() < *deadline)
      cv_.wait_until(lock, *deadline);
    else
      cv_.wait(lock);
  }
  batonOwner_ = me;
  threads_[me].state = ThreadState::Running;
}

void UiRuntime::releaseLocked() {
  batonOwner_ = 0;
  cv_.notify_all();
}

UiRuntime::Hold::~Hold() {
  // A Hold that was moved from has no runtime and releases nothing.
  if (!rt_) return;
  std::lock_guard lock(rt_->m_);
  rt_->releaseLocked();
}

std::optional<UiRuntime::Hold> UiRuntime::holdWhenIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_);
  // The condition is checked under m_ at every notify; nullopt when the timeout passes first.
  if (!cv_.wait_for(lock, timeout, [this] { return idleLocked(); })) return std::nullopt;
  // With the baton marked as the driver's, nextRunnerLocked picks no program thread until the Hold
  // is dropped.
  batonOwner_ = kDriver;
  return Hold(this);
}

bool UiRuntime::waitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_);
  return cv_.wait_for(lock, timeout, [this] { return threads_.empty(); });
}

std::unique_ptr<Window> UiRuntime::open(WindowDecl decl) {
  int me = currentThread();
  if (me == 0 || current() != this) return nullptr;
  std::unique_ptr<Window> w;
  {
    std::lock_guard lock(m_);
    // Window ids count up from 1; the window goes to the front of the z-order and is its thread's
    // innermost window.
    w.reset(new Window(*this, ++nextWindow_, me, std::move(decl)));
    zorder_.push_back(w.get());
    threads_[me].stack.push_back(w.get());
    w->queue_.emplace_back(Event(EventOpenWindow));
    // During session ending a new window gets close right after open, so it closes as soon as it
    // opens.
    if (sessionEnding_) w->queue_.emplace_back(Event(EventCloseWindow));
    // The first tick is due one period after opening; a period of 0 or less is ignored by
    // checkTimers and nextTimerDue.
    w->timerDue_ = clock_.monotonicHundredths() + w->state_.timerHundredths;
  }
  // Outside the lock, since display and the front end may take a while.
  w->display();
  frontEnd_.windowOpened(w->snapshot());
  return w;
}

std::vector<Window*> UiRuntime::windows() const {
  std::lock_guard lock(m_);
  return zorder_;
}

Window* UiRuntime::front() const {
  std::lock_guard lock(m_);
  return zorder_.empty() ? nullptr : zorder_.back();
}

Window* UiRuntime::find(WindowId id) const {
  std::lock_guard lock(m_);
  for (Window* w : zorder_)
    if (w->id() == id) return w;
  return nullptr;
}

std::vector<Window*> UiRuntime::threadWindows(int thread) const {
  std::lock_guard lock(m_);
  auto it = threads_.find(thread);
  return it == threads_.end() ? std::vector<Window*>{} : it->second.stack;
}

bool UiRuntime::raise(Window& window) {
  {
    std::lock_guard lock(m_);
    const int me = currentThread();
    // Under the lock, so the checks and the reordering cannot be separated.
    if (me == 0 || current() != this || window.thread() != me || !window.isOpen()) return false;
    auto& stack = threads_[me].stack;
    auto it = std::find(stack.begin(), stack.end(), &window);
    if (it == stack.end()) return false;
    stack.erase(it);
    stack.push_back(&window);
    // The window becomes innermost of its thread's stack and last, meaning front, of the z-order.
    toFrontLocked(&window);
  }
  frontEnd_.bringToFront(window.id());
  return true;
}

void UiRuntime::pushLocked(Window* w, Input in) {
  // Wheel turns the window has not taken yet are one move of all their rows.
  if (in.kind == Input::Kind::WheelRows && !w->queue_.empty())
    if (auto* last = std::get_if<Input>(&w->queue_.back());
        last && last->kind == Input::Kind::WheelRows && last->control == in.control) {
      last->row += in.row;
      return;
    }
  w->queue_.emplace_back(std::move(in));
  // A merged turn notifies no one: the queue was already non-empty, so the window's thread was
  // already ready.
  cv_.notify_all();
}

namespace {

// What the user does in a window, as opposed to what happens to it (moves, activation).
bool isAction(Input::Kind kind) {
  // Place, activation, column widths and room go through even to a window that is not listening.
  switch (kind) {
    case Input::Kind::Place:
    case Input::Kind::Activate:
    case Input::Kind::Deactivate:
    case Input::Kind::ColumnWidth:
    case Input::Kind::Room:
      return false;
    default:
      return true;
  }
}

}  // namespace

void UiRuntime::post(Input input) {
  {
    std::lock_guard lock(m_);
    auto w = std::find_if(zorder_.begin(), zorder_.end(),
                          [&](Window* x) { return x->id() == input.window; });
    // Input for a window that is no longer open is dropped without a beep.
    if (w == zorder_.end()) return;
    // A window with another window of its thread in front of it is not listening: what the
    // user does there is refused at once, never kept to act when that window closes.
    auto t = threads_.find((*w)->thread());
    // Listening when its thread has no record or no windows, or when it is that thread's innermost
    // window.
    const bool listening =
        t == threads_.end() || t->second.stack.empty() || t->second.stack.back() == *w;
    // The beep for a refused action comes after the lock is released.
    if (listening || !isAction(input.kind)) return pushLocked(*w, std::move(input));
  }
  frontEnd_.beep();
}

void UiRuntime::postEvent(WindowId window, Event event) {
  std::lock_guard lock(m_);
  for (Window* w : zorder_)
    if (w->id() == window) {
      // No listening check here, unlike post.
      w->queue_.emplace_back(event);
      cv_.notify_all();
      return;
    }
}

void UiRuntime::toFrontLocked(Window* w) {
  auto it = std::find(zorder_.begin(), zorder_.end(), w);
  if (it == zorder_.end()) return;
  zorder_.erase(it);
  zorder_.push_back(w);
}

bool UiRuntime::postToThread(int thread, int event) {
  std::lock_guard lock(m_);
  auto it = threads_.find(thread);
  if (it == threads_.end() || it->second.stack.empty()) return false;
  Window* inner = it->second.stack.back();
  if (event == EventGainFocus) {
    // Only gain focus moves the window to the front of the z-order.
    toFrontLocked(inner);
  } else if (event == EventCloseWindow) {
    // Counts the closes still to pass on: with 3 windows it is 2. detach lowers it to 1 and then
    // 0, sending close to the next window each time. The last window closes with the stack empty.
    it->second.pendingCloses = static_cast<int>(it->second.stack.size()) - 1;
  } else {
    return false;
  }
  inner->queue_.emplace_back(Event(event));
  cv_.notify_all();
  return true;
}

bool UiRuntime::bringToFront(int thread) {
  WindowId id = 0;
  {
    std::lock_guard lock(m_);
    auto it = threads_.find(thread);
    if (it == threads_.end() || it->second.stack.empty()) return false;
    id = it->second.stack.back()->id();
  }
  // The id is read first, because the front end is told after postToThread has taken and released
  // the lock.
  if (!postToThread(thread, EventGainFocus)) return false;
  frontEnd_.bringToFront(id);
  return true;
}

bool UiRuntime::postTask(int thread, std::function<void()> task) {
  std::lock_guard lock(m_);
  auto it = threads_.find(thread);
  if (it == threads_.end() || it->second.stack.empty()) return false;
  // The task is queued with the window's events, so it runs when that window's loop reaches it.
  it->second.stack.back()->queue_.emplace_back(std::move(task));
  cv_.notify_all();
  return true;
}

void UiRuntime::detach(Window* w) {
  std::lock_guard lock(m_);
  // Taken out of both the z-order and its thread's stack.
  zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), w), zorder_.end());
  auto it = threads_.find(w->thread());
  if (it == threads_.end()) return;
  auto& stack = it->second.stack;
  stack.erase(std::remove(stack.begin(), stack.end(), w), stack.end());
  // While the session ends, every close passes on outward whatever the count says.
  if ((it->second.pendingCloses > 0 || sessionEnding_) && !stack.empty()) {
    --it->second.pendingCloses;
    stack.back()->queue_.emplace_back(Event(EventCloseWindow));
  } else {
    it->second.pendingCloses = 0;
  }
  cv_.notify_all();
}

void UiRuntime::answer(RequestId id, Answer a) {
  std::lock_guard lock(m_);
  auto it = answers_.find(id);
  // Only the first answer to a waiting request counts; unknown or already answered ids are
  // ignored.
  if (it == answers_.end() || it->second) return;
  it->second = std::move(a);
  cv_.notify_all();
}

void UiRuntime::checkTimers() {
  std::lock_guard lock(m_);
  std::int64_t now = clock_.monotonicHundredths();
  for (auto& [n, rec] : threads_) {
    if (rec.stack.empty()) continue;
    Window* w = rec.stack.back();
    int period = w->state_.timerHundredths;
    // Skips windows with no timer, with a held timer or not due yet.
    if (period <= 0 || w->timerHolds_ > 0 || now < w->timerDue_) continue;
    // At most one timer event waits per window; while one is unhandled only the due time moves on.
    if (!w->timerPending_) {
      w->timerPending_ = true;
      w->queue_.emplace_back(Event(EventTimer));
    }
    // The next tick is one period after now, not after the old due time. Period 50, due 100 and
    // checked at 180 give 230, so missed ticks are not made up.
    w->timerDue_ = now + period;
  }
  cv_.notify_all();
}

std::optional<std::int64_t> UiRuntime::nextTimerDue() const {
  std::lock_guard lock(m_);
  std::optional<std::int64_t> due;
  for (const auto& [n, rec] : threads_) {
    if (rec.stack.empty() || rec.stack.back()->state_.timerHundredths <= 0 ||
        rec.stack.back()->timerHolds_ > 0)
      continue;
    std::int64_t d = rec.stack.back()->timerDue_;
    if (!due || d < *due) due = d;
  }
  return due;
}

Answer UiRuntime::waitAnswer(RequestId id, const Request& request) {
  int me = currentThread();
  // The owner is the front window of all threads, or 0 when none is open.
  Window* owner = front();
  frontEnd_.request(id, owner ? owner->id() : 0, request);
  // Gives a default Answer when the program ended or the slot was removed.
  return awaitAnswer(me, id).value_or(Answer{});
}

std::optional<Answer> UiRuntime::awaitAnswer(int me, RequestId id) {
  std::unique_lock lock(m_);
  // A reference into a std::map stays valid while other entries are added or erased.
  auto& rec = threads_[me];
  rec.state = ThreadState::WaitingAnswer;
  rec.waitingFor = id;
  releaseLocked();
  acquireLocked(lock, me);
  std::optional<Answer> a;
  if (auto it = answers_.find(id); it != answers_.end()) {
    // After the end nothing is returned, even for a filled slot; the slot is erased in either
    // case.
    if (it->second && !ended_) a = *it->second;
    answers_.erase(it);
  }
  return a;
}

int UiRuntime::message(const MessageRequest& request) {
  RequestId id;
  {
    std::lock_guard lock(m_);
    if (ended_ || sessionEnding_ || currentThread() == 0) return 0;
    id = ++nextRequest_;
    // Creates the empty slot that marks the request as waiting; answer() fills only existing
    // slots.
    answers_[id];
  }
  int button = waitAnswer(id, request).button;
  // A button number outside the list gives 0: with 2 buttons, an answer of 3 returns 0.
  return button >= 1 && button <= static_cast<int>(request.buttons.size()) ? button : 0;
}

void UiRuntime::message(std::string text, std::string caption, Icon icon) {
  MessageRequest m;
  m.text = std::move(text);
  m.caption = std::move(caption);
  m.icon = icon;
  (void)message(m);
}

Answer UiRuntime::dialog(const DialogRequest& request) {
  RequestId id;
  {
    std::lock_guard lock(m_);
    if (ended_ || sessionEnding_ || currentThread() == 0) return {};
    id = ++nextRequest_;
    answers_[id];
  }
  Answer a = waitAnswer(id, request);
  // Only a save dialog confirmed with a path that exists asks the question.
  if (a.ok && request.kind == DialogKind::FileSave && !a.path.empty() &&
      std::filesystem::exists(std::filesystem::path(a.path))) {
    // The question comes from here, not from the front end, so that every front end asks it.
    MessageRequest q;
    q.text = std::filesystem::path(a.path).filename().string() +
             " already exists.\r\nDo you want to replace it?";
    q.caption = request.title;
    q.icon = Icon::Exclamation;
    q.buttons = {"&Yes", "&No"};
    // No is the default button.
    q.defaultButton = 2;
    // Any answer other than Yes, including 0 from an ending program, shows the dialog again as a
    // new request.
    if (message(q) != 1) return dialog(request);  // the dialog again, as before the choice
  }
  if (a.ok && (request.kind == DialogKind::FileOpen || request.kind == DialogKind::FileSave ||
               request.kind == DialogKind::Folder)) {
    std::filesystem::path p(a.path);
    // A folder dialog moves the current folder to the chosen path; a file dialog moves it to the
    // file's folder, so "/data/a.txt" gives "/data".
    setCurrentFolder(request.kind == DialogKind::Folder ? p : p.parent_path());
  }
  return a;
}

int UiRuntime::popup(std::string_view menuText, int control, int column) {
  // The menu text is parsed before the checks, so the request sent lists its items.
  PopupRequest request{std::string(menuText), parsePopupMenu(menuText), control, column};
  RequestId id;
  {
    std::lock_guard lock(m_);
    if (ended_ || sessionEnding_ || currentThread() == 0) return 0;
    id = ++nextRequest_;
    answers_[id];
  }
  int chosen = waitAnswer(id, request).button;
  for (const auto& item : request.items)
    if (item.number == chosen && chosen != 0 && !item.disabled) return chosen;
  return 0;
}

PrintResult UiRuntime::print(const PrintRequest& request) {
  RequestId id;
  {
    std::lock_guard lock(m_);
    if (ended_ || sessionEnding_ || currentThread() == 0) return {};
    id = ++nextRequest_;
    answers_[id];
  }
  return printResult(waitAnswer(id, request));
}

void UiRuntime::beep() {
  frontEnd_.beep();
}

void UiRuntime::setHelpFile(std::string file) {
  std::lock_guard lock(m_);
  helpFile_ = std::move(file);
}

std::string UiRuntime::helpFile() const {
  std::lock_guard lock(m_);
  return helpFile_;
}

void UiRuntime::help(const std::string& topic) {
  std::string file;
  {
    std::lock_guard lock(m_);
    // The file name is copied under the lock and the front end is called outside it.
    file = helpFile_;
  }
  frontEnd_.help(file, topic);
}

ServiceResult UiRuntime::shellOpen(const std::string& target) {
  return waitService([&](RequestId id) { return frontEnd_.shellOpen(id, target); });
}

ServiceResult UiRuntime::copyWindowImage(WindowId window) {
  return waitService([&](RequestId id) { return frontEnd_.copyWindowImage(id, window); });
}

// As waitAnswer, for a front end that may also give the result at once.
ServiceResult UiRuntime::waitService(
    const std::function<std::optional<ServiceResult>(RequestId)>& ask) {
  const int me = currentThread();
  RequestId id;
  {
    std::lock_guard lock(m_);
    if (ended_ || sessionEnding_ || me == 0 || current() != this) return {};
    id = ++nextRequest_;
    answers_[id];
  }
  // A result given at once removes the slot, and the thread keeps the baton throughout.
  if (std::optional<ServiceResult> now = ask(id)) {
    std::lock_guard lock(m_);
    answers_.erase(id);
    return *now;
  }
  const std::optional<Answer> a = awaitAnswer(me, id);
  // With no answer, or after the program ended, the result is a default ServiceResult.
  return a ? serviceResult(*a) : ServiceResult{};
}

std::filesystem::path UiRuntime::currentFolder() const {
  std::lock_guard lock(m_);
  return currentFolder_;
}

void UiRuntime::setCurrentFolder(std::filesystem::path folder) {
  std::lock_guard lock(m_);
  currentFolder_ = std::move(folder);
}

}  // namespace trv::ui
