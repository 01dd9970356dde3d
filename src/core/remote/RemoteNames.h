#pragma once

#include <QString>
#include <QStringView>

// Names and paths on the server, as the engine checks and derives them.
namespace kestrane {

// Whether a name or path may reach an FTP command: a CR, LF or NUL in it would end the command
// there and let the rest run as commands of its own.
bool IsCommandSafe(QStringView text);

// Whether a name or path may reach the server in an address (listings and transfers): no
// control character at all, which libcurl refuses in a path.
bool IsAddressSafe(QStringView text);

// The text with CR, LF, NUL and the other control characters shown as visible symbols, and the
// invisible characters that change the reading direction shown by their code ("[U+202E]"):
// names from a server are shown so, in messages, lists, the tree, the journal and the index
// page, so that a name cannot pass for another.
QString VisibleName(const QString& text);

// A hidden name beside a remote file: "/www/page.html" gives "/www/.page.html" + suffix. Web
// servers do not list names starting with a dot. A name that would pass 255 bytes is cut and
// given a digest of the whole.
QString HiddenBeside(const QString& path, QStringView suffix);
inline constexpr qsizetype kMaxNameBytes = 255;

// A server path for `path`, absolute or relative to `current`: repeated separators folded, no
// trailing "/" except for "/" itself ("a/../b" and "./" are the server's to read).
QString ResolveRemotePath(const QString& current, const QString& path);
QString WithoutTrailingSlash(QString path);

// A port as typed or stored: its leading number (0 for the protocol's default). A number
// below 0 or above 65535 is no port: no connection tries it, the user is told.
inline constexpr int kHighestPort = 65535;
bool IsPort(qint64 number);
QString PortRefusal(qint64 number);

// Where a file being sent waits until it is complete, and where the version it replaces waits
// while the new one is put in its place.
inline constexpr char16_t kPartialSuffix[] = u".kestrane-part";
inline constexpr char16_t kAsideSuffix[] = u".kestrane-old";

} // namespace kestrane
