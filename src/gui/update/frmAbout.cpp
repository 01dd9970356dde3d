/*
 * Builds the about window from fixed texts, the version line, and the web and e-mail addresses
 * read from the options. Each address becomes a clickable link only when it is not blank. MakeLink
 * records each link widget's target in m_targets and installs the dialog as that widget's event
 * filter. eventFilter looks up any watched widget in that map, changes a label's look on hover
 * through ShowHover, and opens the target on a left-button release. The history button opens
 * HistoFrm modally, and the desktop's log-in sound plays when its file exists.
 */
#include "update/frmAbout.h"

#include "app/Version.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "settings/Shell.h"
#include "ui/Icons.h"
#include "ui_frmAbout.h"
#include "update/HistoFrm.h"

#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QUrl>

namespace kestrane {

namespace {

// The desktop's log-in sound, where this machine has one.
const QString kWelcomeSound =
    QStringLiteral("/usr/share/sounds/freedesktop/stereo/service-login.oga");

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<::Ui::frmAbout>()) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("À propos de Kestrane"));
    m_ui->picIcon->setPixmap(ProgramIcon(Picture::Kestrane).pixmap(64, 64));
    QFont title = m_ui->Lbl0->font();
    // The label's current point size is scaled rather than set, so a 9-point default becomes 14.4
    // points.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    m_ui->Lbl0->setFont(title);
    m_ui->Lbl1->setText(VersionText(kVersionMajor, kVersionMinor, kVersionRevision));
    m_ui->Lbl2->setText(
        QStringLiteral("Envoi un ou plusieurs fichiers en FTP sur un site internet."));
    m_ui->Lbl3->setText(QStringLiteral("Logiciel gratuit, libre d'utilisation et de diffusion."));
    m_ui->Lbl4->setText(QStringLiteral(
        "Ce logiciel est fourni tel quel, sans aucune garantie. Gardez toujours une copie de votre "
        "site : vous l'utilisez sous votre seule responsabilité."));
    m_ui->HistoCmd->setIcon(ProgramIcon(Picture::Journal));

    // Both values are trimmed, so an option holding only blanks counts as not set and is shown as
    // plain text with no link.
    const QString web = ReadTextOption(TextOption::ProgramWebAddress).trimmed();
    const QString email = ReadTextOption(TextOption::ProgramEmail).trimmed();
    m_ui->WebLbl0->setText(web.isEmpty() ? QStringLiteral("(non indiquée)") : web);
    m_ui->WebLbl1->setText(email.isEmpty() ? QStringLiteral("(non indiquée)") : email);
    // The icon shares the web target, so clicking the picture also opens the page, but ShowHover
    // leaves its look unchanged.
    if (!web.isEmpty()) {
        MakeLink(m_ui->WebLbl0, web);
        MakeLink(m_ui->picIcon, web);
    }
    if (!email.isEmpty()) {
        QUrl mail(QStringLiteral("mailto:") + email);
        // The minor number is padded to two digits as in VersionText: major 2 and minor 4 give the
        // subject "Kestrane 2.04".
        mail.setQuery(QStringLiteral("subject=Kestrane %1.%2")
                          .arg(kVersionMajor)
                          .arg(kVersionMinor, 2, 10, QLatin1Char('0')));
        MakeLink(m_ui->WebLbl1, mail.toString());
    }

    connect(m_ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->HistoCmd, &QToolButton::clicked, this, [this] {
        m_ui->cmdOK->setFocus();
        // A dialog on the stack, run with exec(), blocks until it is closed and is destroyed when
        // the lambda returns.
        HistoFrm history(this);
        history.exec();
    });
    if (QFile::exists(kWelcomeSound))
        PlayWave(kWelcomeSound);
}

frmAbout::~frmAbout() = default;

QString frmAbout::VersionText(int major, int minor, int revision) {
    // The minor number is padded to two decimal digits with '0': (2, 4, 2) gives "Version 2.04,
    // Révision 2", while a minor of 12 stays "12".
    return QStringLiteral("Version %1.%2, Révision %3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision);
}

void frmAbout::MakeLink(QWidget* link, const QString& target) {
    // Calling this again for the same widget replaces its target.
    m_targets[link] = target;
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(target);
    link->installEventFilter(this);
}

void frmAbout::ShowHover(QWidget* link, bool over) {
    auto* label = qobject_cast<QLabel*>(link);
    if (!label || label == m_ui->picIcon)
        return; // the icon changes no colour
    QFont font = label->font();
    font.setUnderline(over);
    label->setFont(font);
    label->setStyleSheet(over ? QStringLiteral("color: blue;") : QString());
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    // Widgets never passed to MakeLink go straight to the base filter.
    auto* link = qobject_cast<QWidget*>(watched);
    if (!link || !m_targets.contains(link))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        ShowHover(link, true);
        break;
    case QEvent::Leave:
        ShowHover(link, false);
        break;
    case QEvent::MouseButtonRelease:
        // The target opens only when the release lands inside the widget's rectangle, so dragging
        // off the link before letting go cancels the click.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            link->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            ShowHover(link, false);
            OpenDocument(m_targets[link]);
        }
        break;
    default:
        break;
    }
    // The result is the base filter's answer in every case, so this filter watches hover and
    // clicks but does not stop the event itself.
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrane
