// Builds the program's icon set: Tango pictures copied as they are, a few composed from Tango
// pictures (a base with a small emblem), and the pictures Tango lacks drawn here. The PNG files it
// writes are committed; run scripts/draw-icons.sh to make them again.
//
// Usage: kestrane_draw_icons TANGO_DIR OUT_DIR
//   TANGO_DIR holds Tango's 16x16 and 32x32 folders; OUT_DIR receives 16/ and 32/ (and 64/ for
//   the program's own icon).
// Or:    kestrane_draw_icons --desktop OUT_DIR
//   the program's icon alone, at the sizes of the desktop's icon theme, as OUT_DIR/NxN/apps/.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Tango pictures used as they are: output name = Tango name, found in this context folder.
const char* const kCopied[][2] = {
    {"apps", "system-users"},
    {"actions", "list-add"},
    {"actions", "list-remove"},
    {"apps", "accessories-text-editor"},
    {"categories", "preferences-system"},
    {"places", "folder-remote"},
    {"actions", "view-refresh"},
    {"status", "folder-open"},
    {"actions", "document-open"},
    {"actions", "edit-clear"},
    {"actions", "document-properties"},
    {"apps", "help-browser"},
    {"actions", "go-down"},
    {"actions", "go-up"},
    {"actions", "system-log-out"},
    {"actions", "process-stop"},
    {"status", "software-update-available"},
    {"status", "dialog-error"},
    {"actions", "folder-new"},
    {"actions", "edit-delete"},
    {"places", "network-workgroup"},
    {"status", "dialog-information"},
    {"actions", "edit-cut"},
    {"actions", "edit-paste"},
    {"places", "folder"},
    {"mimetypes", "application-x-executable"},
    {"mimetypes", "package-x-generic"},
    {"mimetypes", "x-office-document"},
    {"mimetypes", "text-html"},
    {"mimetypes", "x-office-spreadsheet"},
    {"mimetypes", "text-x-generic"},
    {"mimetypes", "image-x-generic"},
    {"mimetypes", "audio-x-generic"},
    {"actions", "document-save-as"},
    {"actions", "document-save"},
    {"actions", "edit-find"},
    {"apps", "internet-web-browser"},
    {"apps", "utilities-system-monitor"},
    {"mimetypes", "x-office-calendar"},
};

// Tango pictures too pale to read at a glance on a light window, given more contrast.
const char* const kDarkened[][2] = {
    {"actions", "edit-copy"},
    {"places", "network-server"},
};

// Set from argv[1] in main before any call to Tango. The --desktop branch never sets it and draws
// only ProgramIcon, which reads no Tango file.
QString g_tango;

// Reads TANGO_DIR/SIZExSIZE/CONTEXT/NAME.png, for example .../32x32/actions/go-up.png. A missing
// picture ends the program with status 1 rather than leaving an incomplete set. The result has the
// same format Blank gives, so both can be painted on and mixed alike.
QImage Tango(const char* context, const char* name, int size) {
    QImage image(QStringLiteral("%1/%2x%2/%3/%4.png")
                     .arg(g_tango)
                     .arg(size)
                     .arg(QLatin1String(context), QLatin1String(name)));
    if (image.isNull()) {
        std::fprintf(stderr, "missing Tango picture %s/%s at %d px\n", context, name, size);
        std::exit(1);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so only what is painted later shows in the PNG.
    image.fill(Qt::transparent);
    return image;
}

// Everything drawn here is laid out on a 32-unit square and scaled to the size asked for.
void Draw(QImage& image, const std::function<void(QPainter&)>& paint) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 16 px image gets a factor of 0.5, so the unit coordinate 6.5 lands at 3.25 px. The
    // half-unit coordinates used below put 1-unit pens on pixel centres at 32 px, which keeps the
    // outlines crisp there.
    painter.scale(image.width() / 32.0, image.height() / 32.0);
    paint(painter);
}

// A base picture with a smaller emblem in its lower right corner.
QImage WithEmblem(QImage base, const QImage& emblem) {
    // The emblem covers 5/8 of the side: at 32 px it is a 20 px square at (12,12), at 16 px a 10
    // px square at (6,6). base is taken by value, so painting detaches it, and a picture the
    // caller reuses for several emblems stays unchanged.
    const int side = base.width() * 5 / 8;
    QPainter painter(&base);
    // Without this the 32 px emblem, shrunk to 20 or 10 px, would be sampled rather than filtered.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(base.width() - side, base.height() - side, side, side), emblem);
    return base;
}

// Draws a page whose top-right corner is cut from (20.5,2.5) to (26.5,8.5), shaded white to light
// grey along its diagonal. The folded triangle is filled flat over the cut corner. BlankDocument
// and PdfDocument both start from this page.
void PaintPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(6.5, 2.5);
    page.lineTo(20.5, 2.5);
    page.lineTo(26.5, 8.5);
    page.lineTo(26.5, 29.5);
    page.lineTo(6.5, 29.5);
    page.closeSubpath();
    QLinearGradient fill(6, 2, 26, 30);
    fill.setColorAt(0, QColor(0xff, 0xff, 0xff));
    fill.setColorAt(1, QColor(0xe4, 0xe4, 0xe1));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x88, 0x8a, 0x85), 1));
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(20.5, 2.5);
    fold.lineTo(20.5, 8.5);
    fold.lineTo(26.5, 8.5);
    fold.closeSubpath();
    p.setBrush(QColor(0xd3, 0xd7, 0xcf));
    p.drawPath(fold);
}

QImage BlankDocument(int size) {
    QImage image = Blank(size);
    Draw(image, PaintPage);
    return image;
}

QImage PdfDocument(int size) {
    QImage image = Blank(size);
    Draw(image, [size](QPainter& p) {
        PaintPage(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xcc, 0x00, 0x00));
        p.drawRect(QRectF(4, 17, 20, 9));
        // The red band is drawn at every size, but the word only from 32 px up. At 16 px the
        // 7-unit font would be 3.5 px high.
        if (size >= 32) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setBold(true);
            font.setPixelSize(7);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(4, 17, 20, 9), Qt::AlignCenter, QStringLiteral("PDF"));
        }
    });
    return image;
}

QImage Database(int size) {
    QImage image = Blank(size);
    Draw(image, [](QPainter& p) {
        const QColor outline(0x20, 0x4a, 0x87);
        QLinearGradient body(5, 0, 27, 0);
        body.setColorAt(0, QColor(0x72, 0x9f, 0xcf));
        body.setColorAt(0.45, QColor(0xb8, 0xd0, 0xec));
        body.setColorAt(1, QColor(0x34, 0x65, 0xa4));
        QPainterPath drum;
        drum.moveTo(5.5, 7.5);
        drum.lineTo(5.5, 24.5);
        // arcTo starts at 180° and sweeps 180° through the bottom of a 21×8 ellipse whose lowest
        // point is y = 28.5, giving the drum's rounded base between its two straight sides.
        drum.arcTo(QRectF(5.5, 20.5, 21, 8), 180, 180);
        drum.lineTo(26.5, 7.5);
        drum.closeSubpath();
        p.setPen(QPen(outline, 1));
        p.setBrush(body);
        p.drawPath(drum);
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, hence 180 * 16. These two lower half-ellipses
        // mark the drum's bands.
        p.drawArc(QRectF(5.5, 9.5, 21, 8), 180 * 16, 180 * 16);
        p.drawArc(QRectF(5.5, 15, 21, 8), 180 * 16, 180 * 16);
        p.setBrush(QColor(0xdb, 0xe7, 0xf5));
        // The top ellipse is drawn last so it covers the straight top edge of the closed body
        // path.
        p.drawEllipse(QRectF(5.5, 3.5, 21, 8));
    });
    return image;
}

QImage Tick(int size) {
    QImage image = Blank(size);
    Draw(image, [](QPainter& p) {
        // The gradient's centre sits up and to the left of the circle's centre (16,16), which puts
        // the light spot at the top left.
        QRadialGradient fill(QPointF(12, 10), 18);
        fill.setColorAt(0, QColor(0x8a, 0xe2, 0x34));
        fill.setColorAt(1, QColor(0x4e, 0x9a, 0x06));
        p.setPen(QPen(QColor(0x3b, 0x74, 0x05), 1));
        p.setBrush(fill);
        p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
        // A round-capped white stroke 4 units wide, which is 2 px at 16 px.
        QPen tick(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(9, 16.5);
        path.lineTo(14, 21.5);
        path.lineTo(23, 10.5);
        p.drawPath(path);
    });
    return image;
}

// The program's own icon: an arrow rising from a globe, in Tango's blue and orange.
QImage ProgramIcon(int size) {
    QImage image = Blank(size);
    Draw(image, [](QPainter& p) {
        QRadialGradient sea(QPointF(12, 12), 20);
        sea.setColorAt(0, QColor(0x9d, 0xc1, 0xe8));
        sea.setColorAt(1, QColor(0x34, 0x65, 0xa4));
        p.setPen(QPen(QColor(0x20, 0x4a, 0x87), 1.2));
        p.setBrush(sea);
        // The globe sits low and to the left, leaving the top-right corner to the arrow. The
        // meridian ellipse and the equator line are drawn next in white at alpha 110, so the blue
        // shows through.
        p.drawEllipse(QRectF(1.5, 4.5, 26, 26));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 110), 1));
        p.drawEllipse(QRectF(8.5, 4.5, 12, 26));
        p.drawLine(QPointF(2, 17.5), QPointF(27, 17.5));
        QPainterPath arrow;
        // The arrow points up from (23,1). Its head spans x 15–31 down to y 10, and its shaft
        // spans x 19.5–26.5 from y 10 to 20. MiterJoin keeps the head's corners sharp.
        arrow.moveTo(23, 1);
        arrow.lineTo(31, 10);
        arrow.lineTo(26.5, 10);
        arrow.lineTo(26.5, 20);
        arrow.lineTo(19.5, 20);
        arrow.lineTo(19.5, 10);
        arrow.lineTo(15, 10);
        arrow.closeSubpath();
        QLinearGradient orange(0, 1, 0, 20);
        orange.setColorAt(0, QColor(0xfc, 0xaf, 0x3e));
        orange.setColorAt(1, QColor(0xf5, 0x79, 0x00));
        p.setPen(QPen(QColor(0xce, 0x5c, 0x00), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(orange);
        p.drawPath(arrow);
    });
    return image;
}

// Light greys pulled down, dark tones kept: lightness L becomes L^1.8.
QImage Darkened(QImage image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            // Fully transparent pixels are left as they are.
            if (pixel.alpha() == 0)
                continue;
            // QColor gives hue -1 for greys, which fromHslF would not take, so it becomes 0. With
            // zero saturation the hue makes no difference. Lightness 1.0 stays white, 0.9 becomes
            // about 0.83, and 0.5 becomes about 0.29.
            const QColor darker =
                QColor::fromHslF(pixel.hslHueF() < 0 ? 0 : pixel.hslHueF(), pixel.hslSaturationF(),
                                 std::pow(pixel.lightnessF(), 1.8), pixel.alphaF());
            image.setPixel(x, y, darker.rgba());
        }
    }
    return image;
}

// The same box as the zip archive in a blue-grey, for the other archive formats.
QImage Recoloured(QImage image, int hue, double saturation) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() == 0)
                continue;
            // The hue is replaced outright: 205 becomes 205/360 ≈ 0.57. Saturation is scaled, so
            // 0.45 keeps 45% of it. Lightness and alpha stay, so the box keeps its shading and
            // outline.
            QColor shifted = QColor::fromHslF(hue / 360.0, pixel.hslSaturationF() * saturation,
                                              pixel.lightnessF(), pixel.alphaF());
            image.setPixel(x, y, shifted.rgba());
        }
    }
    return image;
}

bool Save(const QImage& image, const QString& folder, const QString& name) {
    // Creates the whole folder chain, such as OUT/16, on first use.
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Converted to non-premultiplied ARGB32 before writing. On failure the error is printed and
    // false returned, but the caller goes on with the other pictures.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG", 100)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application object is made, so the tool runs with no display. A
    // QGuiApplication is still needed for the fonts PdfDocument draws with.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Both forms take exactly two arguments, though the usage text names only the first.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TANGO_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    if (qstrcmp(argv[1], "--desktop") == 0) {
        bool ok = true;
        // Writes the program icon at eight sizes, for example
        // OUT_DIR/48x48/apps/fr.kestrane.Kestrane.png. ok &= lets one failed write fail the exit
        // status while the other sizes are still tried.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            ok &=
                Save(ProgramIcon(size),
                     QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size),
                     QStringLiteral("fr.kestrane.Kestrane"));
        return ok ? 0 : 1;
    }
    g_tango = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    // Each size gets the full set in its own folder, OUT_DIR/16 and OUT_DIR/32.
    for (const int size : {16, 32}) {
        const QString folder = QStringLiteral("%1/%2").arg(out).arg(size);
        for (const auto& [context, name] : kCopied)
            ok &= Save(Tango(context, name, size), folder, QLatin1String(name));
        for (const auto& [context, name] : kDarkened)
            ok &= Save(Darkened(Tango(context, name, size)), folder, QLatin1String(name));
        // Emblems are taken from the larger picture so that they stay sharp once shrunk.
        const QImage next = Tango("actions", "go-next", 32);
        const QImage up = Tango("actions", "go-up", 32);
        const QImage remove = Tango("status", "dialog-error", 32);
        // The folder and page bases are read at the target size, since they stay full size. Each
        // WithEmblem call below works on its own copy, so these bases can be reused.
        const QImage folderPicture = Tango("places", "folder", size);
        const QImage text = Tango("mimetypes", "text-x-generic", size);
        ok &= Save(WithEmblem(folderPicture, next), folder, QStringLiteral("folder-move"));
        ok &= Save(WithEmblem(folderPicture, remove), folder, QStringLiteral("folder-delete"));
        ok &= Save(WithEmblem(text, next), folder, QStringLiteral("document-move"));
        ok &= Save(WithEmblem(text, up), folder, QStringLiteral("document-send"));
        // The pencil emblem is Tango's text-editor picture, also taken at 32 px.
        const QImage pencil = Tango("apps", "accessories-text-editor", 32);
        ok &= Save(WithEmblem(folderPicture, pencil), folder, QStringLiteral("folder-rename"));
        ok &= Save(WithEmblem(text, pencil), folder, QStringLiteral("document-rename"));
        ok &= Save(WithEmblem(folderPicture, Tango("apps", "internet-web-browser", 32)), folder,
                   QStringLiteral("folder-web"));
        // package-x-generic moved to hue 205 with 45% of its saturation gives the blue-grey box
        // for the other archive formats.
        ok &= Save(Recoloured(Tango("mimetypes", "package-x-generic", size), 205, 0.45), folder,
                   QStringLiteral("archive-other"));
        ok &= Save(BlankDocument(size), folder, QStringLiteral("blank-document"));
        ok &= Save(PdfDocument(size), folder, QStringLiteral("pdf-document"));
        ok &= Save(Database(size), folder, QStringLiteral("database"));
        ok &= Save(Tick(size), folder, QStringLiteral("emblem-ok"));
    }
    // The program's own icon also goes to a 64 px folder, under the name "kestrane". The exit
    // status is 1 if any write failed, while a missing Tango picture has already ended the run
    // with 1.
    for (const int size : {16, 32, 64})
        ok &= Save(ProgramIcon(size), QStringLiteral("%1/%2").arg(out).arg(size),
                   QStringLiteral("kestrane"));
    return ok ? 0 : 1;
}
