/*
 * Builds the HTML page that lists a folder's files as download links and writes it as the working
 * copy of "index.html". It also tells which names belong to the server's own files and where a
 * replaced page is kept on this computer. IndexPage assembles the page line by line: shown text
 * goes through Html, links through LinkPart after LinkPrefix, and dates through IndexRowDate and
 * IndexGenerationDate with fixed French names.
 */
#include "site/IndexPage.h"

#include "app/AppPaths.h"
#include "remote/RemoteNames.h"
#include "settings/AtomicFile.h"
#include "site/FileActions.h"
#include "text/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <array>

namespace kestrane {

namespace {

// French names, fixed: the page reads the same whatever the machine's language.
constexpr std::array<const char16_t*, 7> kDays{u"lundi",    u"mardi",  u"mercredi", u"jeudi",
                                               u"vendredi", u"samedi", u"dimanche"};
// Indexed by dayOfWeek() - 1, as Qt counts Monday as 1 and Sunday as 7.
constexpr std::array<const char16_t*, 7> kShortDays{u"lun.", u"mar.", u"mer.", u"jeu.",
                                                    u"ven.", u"sam.", u"dim."};
// Indexed by month() - 1, January being 1.
constexpr std::array<const char16_t*, 12> kMonths{
    u"janvier", u"février", u"mars",      u"avril",   u"mai",      u"juin",
    u"juillet", u"août",    u"septembre", u"octobre", u"novembre", u"décembre"};

QString Html(const QString& text) {
    // toHtmlEscaped leaves the apostrophe as it is, but the page puts names inside single-quoted
    // attributes, such as the logo's src, so the apostrophe is escaped as well.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// A path or name inside a link: each part percent-encoded, the "/" between parts kept.
QString LinkPart(const QString& text) {
    // toPercentEncoding would also encode "/", so the text is split first and the separators are
    // put back: "a b/c#d" becomes "a%20b/c%23d". Non-ASCII characters come out as UTF-8 escapes,
    // all ASCII, so fromLatin1 reads them unchanged.
    QStringList parts = text.split(QLatin1Char('/'));
    for (QString& part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

bool IsLogoName(const QString& name) {
    return name.compare(QLatin1String("index_logo.jpg"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("index_logo.gif"), Qt::CaseInsensitive) == 0;
}

QString LinkPrefix(const IndexPageInput& input) {
    // Links stay relative to the page unless whole addresses are asked for and the profile's
    // address names a site. Address P with folder "/www/a b" under "/www" then gives P + "/a%20b/"
    // before each name.
    if (!input.fullAddress || !HasPublicAddress(input.publique))
        return {};
    return Html(input.publique) + LinkPart(RelativeFolder(input.folderPath, input.basePath)) +
           QLatin1Char('/');
}

QString Time(const QDateTime& when) {
    return when.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

QString IndexRowDate(const QDateTime& when) {
    // An invalid date's dayOfWeek() is 0, which would index before kShortDays, so such rows get an
    // empty cell.
    if (!when.isValid())
        return {};
    QString text = QString::fromUtf16(kShortDays[size_t(when.date().dayOfWeek() - 1)]) +
                   when.date().toString(QStringLiteral(" dd/MM/yyyy")) + QStringLiteral(" à ") +
                   Time(when);
    // Only the first letter is raised: "dim." gives "Dim.".
    text[0] = text[0].toUpper();
    return text;
}

QString IndexGenerationDate(const QDateTime& when) {
    const QDate date = when.date();
    // The day of the month goes in as a number, so it has no leading zero, unlike the dd in
    // IndexRowDate.
    return QStringLiteral("%1 %2 %3 %4 à %5")
        .arg(QString::fromUtf16(kDays[size_t(date.dayOfWeek() - 1)]))
        .arg(date.day())
        .arg(QString::fromUtf16(kMonths[size_t(date.month() - 1)]))
        .arg(date.year())
        .arg(Time(when));
}

QByteArray IndexPage(const IndexPageInput& input) {
    const QString folder = Html(LastComponent(input.folderPath, QLatin1Char('/')));
    const QString images = Html(input.imageBase);
    QString logo;
    // The first row named index_logo.jpg or index_logo.gif, in any case, becomes the logo, keeping
    // its own spelling for the src and for the comparison below.
    for (const IndexPageRow& row : input.rows) {
        if (IsLogoName(row.name)) {
            logo = row.name;
            break;
        }
    }
    QStringList lines{
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>Page d'index du dossier: ") + folder + QStringLiteral("</title>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
        QStringLiteral("</head>"),
        images.isEmpty() ? QStringLiteral("<body bgcolor=\"#FFFFFF\">")
                         : QStringLiteral("<body background=\"") + images +
                               QStringLiteral("/Kestrane/plite.jpg\" bgcolor=\"#FFFFFF\">"),
        QStringLiteral("<div STYLE=\"position:absolute; top:30; left:60; width:700 font-size:32pt; "
                       "font-family: Verdana; filter:glow(color=#FFFFFF, strength=2)\">"),
        QStringLiteral("<font size='6' face='Verdana' color='blue'><em><strong>Dossier</strong>"
                       "</em></font>"),
        QStringLiteral("</div>"),
        QStringLiteral("<div STYLE=\"position:absolute; top:60; left:80; width:700 font-size:72pt; "
                       "font-family: Verdana; filter:glow(color=#996666, strength=6)\">"),
        QStringLiteral("<font size='7' face='Verdana' color=#FFFFFF><em><strong>"),
        QStringLiteral("<H1>") + folder + QStringLiteral("</strong></H1>"),
        QStringLiteral("</em></font></div>"),
    };
    // The logo's src is the bare name beside the page and never takes LinkPrefix; without a logo,
    // three empty paragraphs take its place.
    if (!logo.isEmpty()) {
        lines << QStringLiteral("<p align='right'><img src='") + Html(LinkPart(logo)) +
                     QStringLiteral("' height=100 alt='Logo'></p>");
    } else {
        for (int i = 0; i < 3; ++i)
            lines << QStringLiteral("<p>&nbsp;</p>");
    }
    lines << QStringLiteral("<table border='1' width='100%' bgcolor='#FFF8DC'>")
          << QStringLiteral("<tr>")
          << (images.isEmpty()
                  ? QStringLiteral("<td width='100%' bgcolor='#5795DF' align='center' "
                                   "height='24'>")
                  : QStringLiteral("<td width='100%' bgcolor='#5795DF' align='center' height='24' "
                                   "background='") +
                        images + QStringLiteral("/Kestrane/arriereplan.png'>"))
          << QStringLiteral("<font color='#FFFFFF' size='3' face='Verdana'><strong>")
          << QStringLiteral("LISTE DES FICHIERS DISPONIBLES")
          << QStringLiteral("</strong></font></td></tr>") << QStringLiteral("<tr><td>")
          << QStringLiteral("<table cellpadding='1' cellspacing='1' width='100%'>")
          << QStringLiteral("<tr valign='top'><td><tbody>");

    const QString prefix = LinkPrefix(input);
    int number = 0;
    // The page's own index.html and the logo are left out. Since number counts only shown rows,
    // the numbers run with no gap, and odd rows take #FFF8DC while even rows take #BBB9DA.
    for (const IndexPageRow& row : input.rows) {
        if (row.name.compare(QLatin1String("index.html"), Qt::CaseInsensitive) == 0 ||
            (!logo.isEmpty() && row.name.compare(logo, Qt::CaseInsensitive) == 0))
            continue;
        ++number;
        const QString colour =
            number % 2 == 1 ? QStringLiteral("#FFF8DC") : QStringLiteral("#BBB9DA");
        // The shown text comes from VisibleName while the link uses the stored name, so the link
        // still names the file when the two differ.
        const QString name = Html(VisibleName(row.name));
        lines << QStringLiteral("<tr style='background-color: %1'><td width=30 align='right'> "
                                "%2.</td>")
                     .arg(colour)
                     .arg(number)
              << QStringLiteral("<td><a href=\"") + prefix + Html(LinkPart(row.name)) +
                     QStringLiteral("\" title=\"Cliquez ici pour charger le fichier\">") + name +
                     QStringLiteral("</a></td>")
              << QStringLiteral("<td align='right' width=160>") + Html(IndexRowDate(row.date)) +
                     QStringLiteral("</td>")
              << QStringLiteral("<td align='right' width=80>") + Html(row.sizeText) +
                     QStringLiteral("</td>")
              << QStringLiteral("</tr>");
    }
    // With no credit address, the program's name is plain text; otherwise it links to that
    // address, escaped.
    const QString credit = input.creditAddress.isEmpty()
                               ? QStringLiteral(" par Kestrane.")
                               : QStringLiteral(" par <a href=\"") + Html(input.creditAddress) +
                                     QStringLiteral("\">Kestrane</a>.");
    lines << QStringLiteral("</tbody></td></tr></table>") << QStringLiteral("</td></tr></table>")
          << QStringLiteral("<script language=\"Javascript1.2\">") << QStringLiteral("<!--")
          << QStringLiteral("var message = \"Imprimer cette page\";")
          << QStringLiteral("function printpage() {") << QStringLiteral("window.print();")
          << QStringLiteral("}") << QStringLiteral("document.write(\"<form><input type=button \"")
          << QStringLiteral(
                 "+\"value=\\\"\"+message+\"\\\" onClick=\\\"printpage()\\\"></form>\");")
          << QStringLiteral("//-->") << QStringLiteral("</script>")
          << QStringLiteral("<center><hr size=\"2\" width=\"90%\">")
          << QStringLiteral("Page d'index générée le ") + IndexGenerationDate(input.now) + credit
          << QStringLiteral("</center>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    // Every line ends in CR LF, the last one included, and the bytes are UTF-8 as the meta line
    // declares.
    return (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

QString WriteIndexPage(const IndexPageInput& input, QString* error) {
    // Every page goes to the same path, index.html in the temporary folder; an empty return means
    // the write failed.
    const QString path = WorkingCopyPath(QStringLiteral("/index.html"));
    if (!ReplaceFileWhole(path, IndexPage(input), error))
        return {};
    return path;
}

} // namespace kestrane

namespace kestrane {

bool IsPrivateToTheServer(const QString& name) {
    // Any leading dot counts, whatever follows, so ".htaccess" and ".env" are both private.
    if (name.startsWith(QLatin1Char('.')))
        return true;
    static const QStringList kServerSide{
        QStringLiteral("php"),  QStringLiteral("php3"), QStringLiteral("php4"),
        QStringLiteral("php5"), QStringLiteral("php7"), QStringLiteral("phtml"),
        QStringLiteral("asp"),  QStringLiteral("aspx"), QStringLiteral("jsp"),
        QStringLiteral("cgi"),  QStringLiteral("pl"),   QStringLiteral("py"),
        QStringLiteral("rb"),   QStringLiteral("sh"),   QStringLiteral("inc"),
        QStringLiteral("ini"),  QStringLiteral("conf"), QStringLiteral("config"),
        QStringLiteral("env"),  QStringLiteral("sql"),  QStringLiteral("htpasswd")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 rules out names with no dot. The extension is compared in lower case, so "Index.PHP"
    // and "site.htpasswd" are both private.
    return dot > 0 && kServerSide.contains(name.mid(dot + 1).toLower());
}

QString ReplacedPageCopyPath(const QString& account, const QString& remotePath,
                             const QDateTime& now) {
    const QString folder = QDir(DataFolder()).filePath(QStringLiteral("Pages remplacées"));
    // Permissions are set only when the folder is made here; a folder that already exists keeps
    // its own.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // SafeLocalName turns the path's slashes into "_", so account "acc" with "/www/index.html"
    // gives "acc_www_index.html".
    QString name = SafeLocalName(account + remotePath);
    // Long paths are cut from the front: the page's own folder and name say most.
    if (name.size() > 180)
        name = name.right(180);
    // The time adds 16 characters ("-", 8 digits, "-", 6 digits) and ".html" adds 5, so a name is
    // at most 180 + 21 = 201 characters.
    return QDir(folder).filePath(name + now.toString(QStringLiteral("-yyyyMMdd-HHmmss")) +
                                 QStringLiteral(".html"));
}

} // namespace kestrane
