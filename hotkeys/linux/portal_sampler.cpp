#include "hotkeys/linux/portal_sampler.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <unistd.h>

#include "hotkeys/hotkey_reach.h"
#include "hotkeys/linux/portal_key_state.h"

namespace sb {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// A portal that is there answers at once; one being started may take a moment.
constexpr int kProbeMs = 1500;
// From asking for a session to having it; the desktop shows no dialog for it.
constexpr int kSessionMs = 5000;

std::string text(const QString& s) { return s.toStdString(); }

// Takes a path sent either as a D-Bus object path or as a plain string; a missing value gives an
// empty string, which callers treat as no path.
QString path_text(const QVariant& v) {
  if (v.canConvert<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
  return v.toString();
}

}  // namespace

namespace portal_wire {

// One shortcut as the portal passes it: (id, {description, preferred_trigger, ...}).
struct Shortcut {
  QString id;
  QVariantMap properties;
};

// The two stream operators must handle the same fields in the same order, as D-Bus structures are
// read by position: a string, then a map of variants.
QDBusArgument& operator<<(QDBusArgument& arg, const Shortcut& s) {
  arg.beginStructure();
  arg << s.id << s.properties;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Shortcut& s) {
  arg.beginStructure();
  arg >> s.id >> s.properties;
  arg.endStructure();
  return arg;
}

}  // namespace portal_wire
}  // namespace sb

// Must stand outside the namespace and before the first QVariant made from a Shortcut.
Q_DECLARE_METATYPE(sb::portal_wire::Shortcut)

namespace sb {

using portal_wire::Shortcut;
using Shortcuts = QList<Shortcut>;

class PortalSampler::Session final : public QObject {
  Q_OBJECT

 public:
  Session(std::vector<PortalShortcutSpec> shortcuts, SourceEvents events)
      : bus_(QDBusConnection::sessionBus()),
        specs_(std::move(shortcuts)),
        events_(std::move(events)) {
    // QtDBus can only marshal types it knows, so both the structure and its list are registered
    // before any call carries them.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<Shortcuts>();
  }

  ~Session() override {
    // The path is empty when no session was opened or the desktop has closed it, and then there is
    // nothing to close. The message is sent without waiting for a reply.
    if (!session_path_.isEmpty()) {
      bus_.send(QDBusMessage::createMethodCall(kService, session_path_, kSession,
                                               QStringLiteral("Close")));
    }
  }

  Status start() {
    const std::string what = "ask the desktop portal for global shortcuts";
    if (!bus_.isConnected())
      return Status::failure(what, 0, "no session bus (" + text(bus_.lastError().message()) + ")");
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, kProbeMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
      const QString error = reply.errorName();
      if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
          error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Status::failure(what, 0, "no desktop portal on the session bus");
      if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
          error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return Status::failure(
            what, 0,
            "the desktop portal did not answer within " + std::to_string(kProbeMs) + " ms");
      return Status::failure(
          what, 0,
          "the desktop portal offers no global shortcuts (" + text(reply.errorMessage()) + ")");
    }
    create_session();
    return Status::success();
  }

  PortalKeyState keys;
  std::function<void()> on_change;

 private Q_SLOTS:
  void on_response(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2) return;
    const uint code = args.at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(args.at(1));
    // Both requests answer through this slot, so the object path tells them apart. Clearing the
    // stored path marks the request as answered, which the pending call's handler checks before it
    // subscribes again.
    if (message.path() == create_request_) {
      create_request_.clear();
      if (code != 0)
        return fail("the desktop portal refused a shortcut session (answer " +
                    std::to_string(code) + ")");
      session_path_ = path_text(results.value(QStringLiteral("session_handle")));
      if (session_path_.isEmpty()) return fail("the desktop portal gave no session");
      // Subscribed before the keys are bound, so that a signal sent right after the binding is not
      // missed.
      listen_to_session();
      bind_shortcuts();
    } else if (message.path() == bind_request_) {
      bind_request_.clear();
      // Code 2 fails the source, so another can take over. Code 1 goes on as an empty grant
      // instead: the source stays in use, without keys.
      if (code == 2) return fail("the desktop could not bind the shortcuts");
      // 1: the user refused in the desktop's dialog; nothing was granted.
      report_granted(code == 0 ? qdbus_cast<Shortcuts>(results.value(QStringLiteral("shortcuts")))
                               : Shortcuts{});
    }
  }

  void on_activated(const QDBusMessage& message) { key_event(message, true); }
  void on_deactivated(const QDBusMessage& message) { key_event(message, false); }

  void on_shortcuts_changed(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The subscription is on the portal's shared object path, so the session named in the first
    // argument decides whether the signal is meant for this one.
    if (args.size() < 2 || path_text(args.at(0)) != session_path_) return;
    report_granted(qdbus_cast<Shortcuts>(args.at(1)));
  }

  void on_closed(const QDBusMessage&) {
    // Cleared first, so that the destructor sends no Close to a session that is already gone.
    session_path_.clear();
    fail("the desktop closed the shortcut session");
  }

 private:
  // The process id and the counter keep tokens distinct on one connection. In process 812 the
  // session gets sb_812_1, the CreateSession request sb_812_2 and the BindShortcuts request
  // sb_812_3.
  QString next_token() { return QStringLiteral("sb_%1_%2").arg(::getpid()).arg(++tokens_); }

  // Where the portal puts the Request object for `token`; listening before
  // the call closes the race with a fast answer.
  QString request_path(const QString& token) const {
    // The unique bus name loses its colon and its dots become underscores: ":1.42" gives "1_42",
    // so the path ends in /request/1_42/sb_812_2.
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  }

  // `request` must be a member of this object, not a local: the reply handler keeps the reference
  // and uses it after this function has returned. The last entry of `args` must be the options
  // map.
  void call_with_request(const QString& method, QList<QVariant> args, QString& request) {
    const QString token = next_token();
    request = request_path(token);
    bus_.connect(kService, request, kRequest, QStringLiteral("Response"), this,
                 SLOT(on_response(QDBusMessage)));
    // The options are taken off, given the token and put back last, so the argument order of the
    // method stays as the caller wrote it.
    QVariantMap options = args.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    args.append(options);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(args);
    // The reply to the call only names the request object; the result itself comes later as its
    // Response signal. As a child of this session the watcher goes away with it.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kSessionMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, &request](QDBusPendingCallWatcher* w) {
              w->deleteLater();
              if (w->isError()) {
                return fail("the desktop portal's " + text(method) + " failed (" +
                            text(w->error().message()) + ")");
              }
              // An older portal may put the request elsewhere than predicted.
              const QString returned = path_text(w->reply().arguments().value(0));
              // An empty `request` means that the Response has already been handled, so there is
              // nothing left to listen for.
              if (!request.isEmpty() && !returned.isEmpty() && returned != request) {
                request = returned;
                bus_.connect(kService, request, kRequest, QStringLiteral("Response"), this,
                             SLOT(on_response(QDBusMessage)));
              }
            });
  }

  void create_session() {
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), next_token());
    call_with_request(QStringLiteral("CreateSession"), {options}, create_request_);
    // Covers a call that was accepted but whose Response never comes. If the session has already
    // failed, fail() ignores this second report.
    QTimer::singleShot(kSessionMs, this, [this] {
      if (session_path_.isEmpty()) {
        fail("the desktop portal opened no shortcut session within " +
             std::to_string(kSessionMs / 1000) + " s");
      }
    });
  }

  void listen_to_session() {
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(on_activated(QDBusMessage)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                 SLOT(on_deactivated(QDBusMessage)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                 SLOT(on_shortcuts_changed(QDBusMessage)));
    // Closed is sent from the session's own object, unlike the three signals above, so this needs
    // the path from the CreateSession answer.
    bus_.connect(kService, session_path_, kSession, QStringLiteral("Closed"), this,
                 SLOT(on_closed(QDBusMessage)));
  }

  void bind_shortcuts() {
    Shortcuts shortcuts;
    for (const PortalShortcutSpec& spec : specs_) {
      // The key name is both the shortcut's id and its preferred trigger. The id stays the same
      // when the user picks another trigger, and spec_of() leads from it back to the bound key.
      const QString name = QString::fromStdString(key_name(spec.key_code));
      QVariantMap properties;
      properties.insert(QStringLiteral("description"), QString::fromStdString(spec.description));
      properties.insert(QStringLiteral("preferred_trigger"), name);
      shortcuts.append({name, properties});
    }
    call_with_request(QStringLiteral("BindShortcuts"),
                      {QVariant::fromValue(QDBusObjectPath(session_path_)),
                       QVariant::fromValue(shortcuts), QString(), QVariantMap()},
                      bind_request_);
  }

  const PortalShortcutSpec* spec_of(const QString& id) const {
    for (const PortalShortcutSpec& spec : specs_) {
      if (QString::fromStdString(key_name(spec.key_code)) == id) return &spec;
    }
    return nullptr;
  }

  void key_event(const QDBusMessage& message, bool down) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || path_text(args.at(0)) != session_path_) return;
    const PortalShortcutSpec* spec = spec_of(args.at(1).toString());
    // An id that matches no bound key is ignored.
    if (spec == nullptr) return;
    if (down) {
      keys.press(spec->key_code);
    } else {
      keys.release(spec->key_code);
    }
    // Called after the state is updated, so that a listener that samples at once sees the new
    // state.
    if (on_change) on_change();
  }

  // Serves both the answer to the binding and later ShortcutsChanged signals; each list replaces
  // the one before. Ids that match no bound key are left out.
  void report_granted(const Shortcuts& shortcuts) {
    std::vector<GrantedKey> granted;
    for (const Shortcut& s : shortcuts) {
      if (const PortalShortcutSpec* spec = spec_of(s.id)) {
        granted.push_back(
            {spec->key_code,
             text(s.properties.value(QStringLiteral("trigger_description")).toString())});
      }
    }
    // A key held while the grant changes may get no Deactivated under the new one, so all keys
    // start again as up.
    keys.release_all();
    if (on_change) on_change();
    if (events_.granted) events_.granted(std::move(granted));
  }

  // Only the first failure is reported, since one cause can show up twice, such as a failed call
  // and then the session timer. Keys are released so that none stays down.
  void fail(std::string why) {
    if (failed_) return;
    failed_ = true;
    keys.release_all();
    if (events_.failed) events_.failed(std::move(why));
  }

  QDBusConnection bus_;
  std::vector<PortalShortcutSpec> specs_;
  SourceEvents events_;
  QString create_request_;
  QString bind_request_;
  QString session_path_;
  int tokens_ = 0;
  bool failed_ = false;
};

Result<std::unique_ptr<PortalSampler>> PortalSampler::open(
    std::vector<PortalShortcutSpec> shortcuts, const SourceEvents& events) {
  auto session = std::make_unique<Session>(std::move(shortcuts), events);
  if (Status started = session->start(); !started.ok()) return started;
  return std::unique_ptr<PortalSampler>(new PortalSampler(std::move(session)));
}

PortalSampler::PortalSampler(std::unique_ptr<Session> session) : session_(std::move(session)) {}

PortalSampler::~PortalSampler() = default;

// Not a plain read: it uses up the pending presses, so a second call may give another result.
void PortalSampler::sample(KeyStateSnapshot& out) { session_->keys.sample(out); }

void PortalSampler::watch_changes(std::function<void()> on_change) {
  session_->on_change = std::move(on_change);
}

}  // namespace sb

#include "portal_sampler.moc"
