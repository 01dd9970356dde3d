// The program's own pictures: every role has one, at the sizes the windows ask for, whatever
// the desktop's icon theme; the windows show the picture of their role.
#include "Pictures.h"
#include "TestDataFolder.h"
#include "send/EnvoiFrm.h"
#include "ui/Icons.h"
#include "ui/NewDossierFrm.h"

#include <QAbstractButton>
#include <QSet>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Renders the icon at size×size and converts it to ARGB32, so every picture is compared in the
// same pixel layout. It returns the raw pixel bytes, so two icons that look identical at that size
// give equal arrays, and a QSet of these arrays counts distinct pictures.
QByteArray Bytes(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A desktop theme must make no difference: pictures come from the program itself.
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(u"none"_s);
    }

    void everyRoleHasItsPictureAtBothSizes() {
        // Casts each integer from 0 to kPictureCount-1 to a Picture, which relies on the enum's
        // values counting up from 0.
        for (int i = 0; i < kPictureCount; ++i) {
            const QIcon icon = ProgramIcon(static_cast<Picture>(i));
            QVERIFY2(!icon.isNull(), qPrintable(u"picture %1"_s.arg(i)));
            // availableSizes lists only the sizes the icon actually holds, so 16 and 32 must be
            // real images, not scaled from another size.
            const QList<QSize> sizes = icon.availableSizes();
            QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)),
                     qPrintable(u"picture %1"_s.arg(i)));
        }
        // Only the Kestrane picture must also come at 64×64.
        QVERIFY(ProgramIcon(Picture::Kestrane).availableSizes().contains(QSize(64, 64)));
    }

    // Each file category of the site is recognisable: fourteen different pictures.
    void siteCategoriesAreDistinct() {
        QSet<QByteArray> seen;
        // Categories 1 to 14 inclusive have pictures; 0 and 15, just outside that range, must give
        // null icons.
        for (int category = 1; category <= 14; ++category) {
            const QIcon icon = SiteCategoryIcon(category);
            QVERIFY2(!icon.isNull(), qPrintable(u"category %1"_s.arg(category)));
            // Compared at 16 pixels: identical renderings collapse into one set entry, so a set
            // size of 14 proves every category looks different.
            seen.insert(Bytes(icon, 16));
        }
        QCOMPARE(seen.size(), 14);
        QVERIFY(SiteCategoryIcon(0).isNull());
        QVERIFY(SiteCategoryIcon(15).isNull());
    }

    void windowsShowTheirRolesPictures_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("picture");
        // Each row is named after its window and button, for example "main Bouton1"; the picture
        // is stored as an int because that is the column's type.
        const auto row = [](const char* window, const char* button, Picture picture) {
            QTest::addRow("%s %s", window, button)
                << QString::fromLatin1(window) << QString::fromLatin1(button)
                << static_cast<int>(picture);
        };
        row("main", "Bouton1", Picture::EditConnection);
        row("main", "Bouton4", Picture::RenameProfile);
        row("main", "Bouton7", Picture::SelectFiles);
        row("main", "Bouton10", Picture::ClearList);
        row("main", "Bouton0", Picture::Close);
        row("name", "Bouton2", Picture::Cut);
        row("name", "Bouton3", Picture::Copy);
        row("name", "Bouton4", Picture::Paste);
    }
    void windowsShowTheirRolesPictures() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(int, picture);
        // Held until the end of the function; the window, declared after it, is destroyed first,
        // so the fresh data folder outlasts it.
        const auto data = UseFreshDataFolder();
        std::unique_ptr<QWidget> shown;
        // Any window name other than "main" builds the name window.
        if (window == u"main"_s)
            shown = std::make_unique<EnvoiFrm>();
        else
            shown = std::make_unique<NewDossierFrm>();
        auto* target = shown->findChild<QAbstractButton*>(button);
        QVERIFY(target);
        QVERIFY(ShowsPicture(target->icon(), static_cast<Picture>(picture)));
    }

    // The main window's buttons are told apart by their pictures.
    void mainButtonsAreDistinct() {
        const auto data = UseFreshDataFolder();
        EnvoiFrm window;
        QSet<QByteArray> seen;
        int buttons = 0;
        // Checks Bouton1 to Bouton14 except 11, which makes 13 buttons; the set must hold 13
        // renderings, so no two of these buttons look the same at 16 pixels.
        for (int i = 1; i <= 14; ++i) {
            if (i == 11)
                continue; // the preferences toggle shows an arrow, like the chooser's
            auto* button = window.findChild<QAbstractButton*>(u"Bouton%1"_s.arg(i));
            QVERIFY(button);
            seen.insert(Bytes(button->icon(), 16));
            ++buttons;
        }
        QCOMPARE(seen.size(), buttons);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
