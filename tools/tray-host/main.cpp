// vd-tray-host: a StatusNotifierItem watcher and host for tests, and the
// host's side of talking to a registered item.
//
//   vd-tray-host serve          owns org.kde.StatusNotifierWatcher, says that a
//                               host runs, and prints a line per item that comes
//                               ("registered NAME"), goes ("unregistered NAME")
//                               or signals ("signal NewToolTip")
//   vd-tray-host items          the registered items, one a line
//   vd-tray-host mark TEXT      has the watcher print "mark TEXT" once it has
//                               printed everything it heard before the call
//   vd-tray-host tooltip        the first item's tooltip title
//   vd-tray-host icon OUT.png   its largest IconPixmap as a PNG
//   vd-tray-host menu           AboutToShow and GetLayout of its menu: a row a
//                               line, "-" for a separator, [disabled], " >"
//                               after a submenu whose rows follow indented
//   vd-tray-host click LABEL    the "clicked" event of the row with that label
//   vd-tray-host activate       a left click on the item
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class Watcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

 public:
  Watcher() {
    gone_.setConnection(QDBusConnection::sessionBus());
    gone_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&gone_, &QDBusServiceWatcher::serviceUnregistered, this, &Watcher::ownerGone);
  }

  QStringList items() const { return items_; }
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }

 public slots:
  // An item names its bus name, or only its object path on the caller's
  // connection.
  void RegisterStatusNotifierItem(const QString& what) {
    QString service = what, path = QStringLiteral("/StatusNotifierItem");
    if (what.startsWith('/')) {
      service = message().service();
      path = what;
    }
    const QString entry = service + path;
    if (items_.contains(entry)) return;
    items_ << entry;
    gone_.addWatchedService(service);
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const char* s : {"NewToolTip", "NewIcon", "NewStatus", "NewTitle"})
      bus.connect(service, path, kItem, QString::fromLatin1(s), this, SLOT(itemSignal()));
    emit StatusNotifierItemRegistered(entry);
    say("registered " + entry);
  }
  void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }
  // Messages reach the watcher in order, so a test counting signals from
  // here on is not confused by ones still on their way.
  void Mark(const QString& text) { say("mark " + text); }

 signals:
  void StatusNotifierItemRegistered(const QString& item);
  void StatusNotifierItemUnregistered(const QString& item);
  void StatusNotifierHostRegistered();

 private slots:
  void itemSignal() { say("signal " + message().member()); }

  void ownerGone(const QString& service) {
    for (const QString& e : QStringList(items_)) {
      if (!e.startsWith(service + '/')) continue;
      items_.removeAll(e);
      emit StatusNotifierItemUnregistered(e);
      say("unregistered " + e);
    }
    gone_.removeWatchedService(service);
  }

 private:
  QStringList items_;
  QDBusServiceWatcher gone_;
};

int serve() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  static Watcher watcher;
  if (!bus.registerObject(kWatcherPath, &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                              QDBusConnection::ExportAllProperties)) {
    std::fprintf(stderr, "vd-tray-host: cannot export the watcher\n");
    return 1;
  }
  if (!bus.registerService(kWatcher)) {
    std::fprintf(stderr, "vd-tray-host: %s is taken\n", kWatcher.toUtf8().constData());
    return 1;
  }
  bus.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1").arg(::getpid()));
  say("watching");
  return QCoreApplication::exec();
}

struct Item {
  QString service;
  QString path;
};

std::optional<Item> firstItem() {
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kProps, QStringLiteral("Get"));
  get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
  QDBusReply<QDBusVariant> r = QDBusConnection::sessionBus().call(get);
  if (!r.isValid()) return std::nullopt;
  const QStringList items = r.value().variant().toStringList();
  if (items.isEmpty()) return std::nullopt;
  const QString& e = items.front();
  const int slash = e.indexOf('/');
  return Item{e.left(slash), e.mid(slash)};
}

QVariant property(const Item& item, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(item.service, item.path, kProps, QStringLiteral("Get"));
  get << kItem << name;
  QDBusReply<QDBusVariant> r = QDBusConnection::sessionBus().call(get);
  return r.isValid() ? r.value().variant() : QVariant();
}

// One a(iiay) entry: width, height, ARGB32 in network byte order.
QImage readPixmap(const QDBusArgument& a) {
  int w = 0, h = 0;
  QByteArray data;
  a.beginStructure();
  a >> w >> h >> data;
  a.endStructure();
  if (w <= 0 || h <= 0 || data.size() != qsizetype(w) * h * 4) return {};
  QImage img(w, h, QImage::Format_ARGB32);
  const auto* p = reinterpret_cast<const uchar*>(data.constData());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 4) img.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
  return img;
}

int icon(const Item& item, const QString& out) {
  const QVariant v = property(item, QStringLiteral("IconPixmap"));
  const QDBusArgument a = v.value<QDBusArgument>();
  QImage best;
  a.beginArray();
  while (!a.atEnd()) {
    QImage img = readPixmap(a);
    if (img.width() > best.width()) best = img;
  }
  a.endArray();
  if (best.isNull() || !best.save(out, "PNG")) return 1;
  say(QStringLiteral("%1 %2x%3").arg(out).arg(best.width()).arg(best.height()));
  return 0;
}

int tooltip(const Item& item) {
  const QDBusArgument a = property(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
  QString iconName, title, text;
  a.beginStructure();
  a >> iconName;
  a.beginArray();
  while (!a.atEnd()) readPixmap(a);
  a.endArray();
  a >> title >> text;
  a.endStructure();
  say(title);
  return 0;
}

struct Row {
  int id = 0;
  QVariantMap props;
  QList<Row> kids;
};

Row readRow(const QDBusArgument& a) {
  Row r;
  a.beginStructure();
  a >> r.id >> r.props;
  a.beginArray();
  while (!a.atEnd()) {
    QDBusVariant v;
    a >> v;
    r.kids << readRow(v.variant().value<QDBusArgument>());
  }
  a.endArray();
  a.endStructure();
  return r;
}

QDBusMessage callMenu(const QString& menuPath, const Item& item, const QString& method, const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall(item.service, menuPath, kMenu, method);
  m.setArguments(args);
  return QDBusConnection::sessionBus().call(m);
}

std::optional<Row> layout(const Item& item, QString& menuPath) {
  menuPath = qvariant_cast<QDBusObjectPath>(property(item, QStringLiteral("Menu"))).path();
  if (menuPath.isEmpty()) return std::nullopt;
  // What a host does right before it shows the menu.
  callMenu(menuPath, item, QStringLiteral("AboutToShow"), {0});
  const QDBusMessage r = callMenu(menuPath, item, QStringLiteral("GetLayout"), {0, -1, QStringList()});
  if (r.type() != QDBusMessage::ReplyMessage || r.arguments().size() < 2) return std::nullopt;
  return readRow(r.arguments().at(1).value<QDBusArgument>());
}

void print(const Row& r, const QString& indent) {
  for (const Row& k : r.kids) {
    if (k.props.value(QStringLiteral("visible"), true).toBool() == false) continue;
    QString line;
    if (k.props.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
      line = QStringLiteral("-");
    } else {
      line = k.props.value(QStringLiteral("label")).toString();
      if (!k.props.value(QStringLiteral("enabled"), true).toBool()) line = '[' + line + ']';
      if (k.props.value(QStringLiteral("children-display")).toString() == QLatin1String("submenu")) line += " >";
    }
    say(indent + line);
    print(k, indent + "  ");
  }
}

const Row* find(const Row& r, const QString& label, QList<int>& parents) {
  for (const Row& k : r.kids) {
    if (k.props.value(QStringLiteral("label")).toString() == label) return &k;
    parents << k.id;
    if (const Row* f = find(k, label, parents)) return f;
    parents.removeLast();
  }
  return nullptr;
}

int click(const Item& item, const QString& label) {
  QString path;
  const std::optional<Row> root = layout(item, path);
  if (!root) return 1;
  QList<int> parents;
  const Row* row = find(*root, label, parents);
  if (!row) {
    std::fprintf(stderr, "vd-tray-host: no row \"%s\"\n", label.toUtf8().constData());
    return 1;
  }
  for (int p : parents) callMenu(path, item, QStringLiteral("AboutToShow"), {p});
  const QDBusMessage r = callMenu(path, item, QStringLiteral("Event"),
                                  {row->id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
  return r.type() == QDBusMessage::ErrorMessage ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: vd-tray-host serve|items|mark TEXT|tooltip|icon OUT.png|menu|click LABEL|activate\n");
    return 2;
  }
  if (!QDBusConnection::sessionBus().isConnected()) {
    std::fprintf(stderr, "vd-tray-host: no session bus\n");
    return 1;
  }
  const QString& cmd = args.front();
  if (cmd == "serve") return serve();
  if (cmd == "items") {
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kProps, QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
    QDBusReply<QDBusVariant> r = QDBusConnection::sessionBus().call(get);
    if (!r.isValid()) return 1;
    for (const QString& s : r.value().variant().toStringList()) say(s);
    return 0;
  }
  if (cmd == "mark" && args.size() == 2) {
    QDBusMessage m = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher, QStringLiteral("Mark"));
    m << args[1];
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ErrorMessage ? 1 : 0;
  }
  const std::optional<Item> item = firstItem();
  if (!item) {
    std::fprintf(stderr, "vd-tray-host: no item registered\n");
    return 1;
  }
  if (cmd == "tooltip") return tooltip(*item);
  if (cmd == "icon" && args.size() == 2) return icon(*item, args[1]);
  if (cmd == "menu") {
    QString path;
    const std::optional<Row> root = layout(*item, path);
    if (!root) return 1;
    print(*root, {});
    return 0;
  }
  if (cmd == "click" && args.size() == 2) return click(*item, args[1]);
  if (cmd == "activate") {
    QDBusMessage m = QDBusMessage::createMethodCall(item->service, item->path, kItem, QStringLiteral("Activate"));
    m << 10 << 10;
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ErrorMessage ? 1 : 0;
  }
  std::fprintf(stderr, "vd-tray-host: unknown command\n");
  return 2;
}

#include "main.moc"
