// Renders the images of the resource bundle into a directory (default: resources/image).
//
// The handles are drawn at twice the size in which the style sheets show them, so that they
// stay sharp with high-DPI scaling; border images and the "image" property scale them down
// smoothly on ordinary screens. The noise uses a fixed seed, so a second run gives the same
// pictures.
//
//   makeimages [output-directory]

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtEndian>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kScale = 2;

QImage canvas(int w, int h, int scale = kScale)
{
    QImage img(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void beginPainter(QPainter &p, QImage &img, int scale = kScale)
{
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
}

QColor shade(const QColor &c, int percent)
{
    return percent >= 100 ? c.lighter(percent) : c.darker(10000 / percent);
}

// Colours of a fader cap: the lit top and bottom rims of the saddle, its dark middle, and the
// line across it.
struct CapLook
{
    QColor rim;
    QColor middle;
    QColor line;
    QColor glow; // invalid: no glow around the line
    int grips;   // ridges on each side of the line
};

// A fader cap seen from the front for a fader that moves up and down: a saddle-shaped body
// (light rims, dark hollow), engraved grip ridges and the position line across the middle.
void drawCap(QPainter &p, const QRectF &r, const CapLook &look,
             const QPointF &shadow = QPointF(0.3, 0.8))
{
    const qreal radius = qMin(r.width(), r.height()) * 0.12;

    // Drop shadow on the panel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(r.translated(shadow).adjusted(0, 0, 0, -0.2), radius, radius);

    const QRectF body = r.adjusted(0.5, 0.3, -0.5, -0.7);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0.00, shade(look.rim, 125));
    g.setColorAt(0.07, look.rim);
    g.setColorAt(0.30, shade(look.middle, 125));
    g.setColorAt(0.47, look.middle);
    g.setColorAt(0.53, look.middle);
    g.setColorAt(0.70, shade(look.middle, 125));
    g.setColorAt(0.93, look.rim);
    g.setColorAt(1.00, shade(look.rim, 70));
    p.setBrush(g);
    p.setPen(QPen(QColor(8, 8, 8), 0.6));
    p.drawRoundedRect(body, radius, radius);

    // Rounded sides: darker towards the left and right edges, a faint sheen left of centre.
    QLinearGradient side(body.topLeft(), body.topRight());
    side.setColorAt(0.0, QColor(0, 0, 0, 120));
    side.setColorAt(0.18, QColor(0, 0, 0, 0));
    side.setColorAt(0.35, QColor(255, 255, 255, 28));
    side.setColorAt(0.55, QColor(255, 255, 255, 0));
    side.setColorAt(0.85, QColor(0, 0, 0, 0));
    side.setColorAt(1.0, QColor(0, 0, 0, 130));
    p.setPen(Qt::NoPen);
    p.setBrush(side);
    p.drawRoundedRect(body, radius, radius);

    // Grip ridges: a dark groove with a light edge under it, in the two halves of the saddle.
    const qreal mid = body.center().y();
    const qreal inset = body.width() * 0.16;
    const qreal half = body.height() / 2;
    const qreal first = half * 0.16;
    const qreal last = half * 0.78;
    for (int side2 = -1; side2 <= 1; side2 += 2) {
        for (int i = 0; i < look.grips; ++i) {
            const qreal t = look.grips == 1 ? 0.5 : qreal(i) / (look.grips - 1);
            const qreal y = mid + side2 * (first + (last - first) * (1 - t) + half * 0.14);
            p.setPen(QPen(QColor(0, 0, 0, 170), 0.7));
            p.drawLine(QPointF(body.left() + inset, y), QPointF(body.right() - inset, y));
            p.setPen(QPen(QColor(255, 255, 255, 55), 0.5));
            p.drawLine(QPointF(body.left() + inset, y + 0.6),
                       QPointF(body.right() - inset, y + 0.6));
        }
    }

    // The position line.
    if (look.glow.isValid()) {
        QColor glow = look.glow;
        for (int i = 3; i >= 1; --i) {
            glow.setAlpha(40 + 20 * (3 - i));
            p.setPen(QPen(glow, 0.9 + i * 0.9, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(body.left() + 0.8, mid), QPointF(body.right() - 0.8, mid));
        }
    }
    p.setPen(QPen(QColor(0, 0, 0, 160), 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(body.left() + 0.6, mid + 0.35), QPointF(body.right() - 0.6, mid + 0.35));
    p.setPen(QPen(look.line, 0.9, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(body.left() + 0.6, mid), QPointF(body.right() - 0.6, mid));
}

// A cap at w x h (style-sheet pixels) for a fader moving up and down.
QImage verticalCap(int w, int h, const CapLook &look)
{
    QImage img = canvas(w, h);
    QPainter p;
    beginPainter(p, img);
    drawCap(p, QRectF(0, 0, w, h), look);
    p.end();
    return img;
}

// A cap at w x h for a fader moving left and right: the vertical cap turned by 90 degrees,
// with the light falling from the top as before.
QImage horizontalCap(int w, int h, const CapLook &look)
{
    QImage img = canvas(w, h);
    QPainter p;
    beginPainter(p, img);
    p.save();
    p.translate(0, h);
    p.rotate(-90);
    // Shadow offset given in the turned frame, so that it still falls down and to the right.
    drawCap(p, QRectF(0, 0, h, w), look, QPointF(-0.8, 0.3));
    p.restore();
    // Light from above: brighten the upper edge, darken the lower one.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(255, 255, 255, 40));
    g.setColorAt(0.4, QColor(255, 255, 255, 0));
    g.setColorAt(0.7, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, 70));
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(QRectF(0, 0, w, h), g);
    p.end();
    return img;
}

const CapLook kGreyCap{QColor(150, 152, 156), QColor(40, 41, 44), QColor(245, 245, 245), QColor(),
                       4};
const CapLook kGreyCapLit{QColor(178, 180, 186), QColor(56, 58, 62), QColor(255, 214, 120),
                          QColor(255, 170, 40), 4};
const CapLook kRedCap{QColor(226, 96, 88), QColor(112, 18, 18), QColor(250, 250, 250), QColor(), 3};
const CapLook kSilverCap{QColor(196, 198, 202), QColor(78, 80, 84), QColor(250, 250, 250), QColor(),
                         3};
const CapLook kSmallCap{QColor(200, 202, 206), QColor(70, 72, 76), QColor(255, 255, 255), QColor(),
                        1};

// Down chevron for the combo boxes; light so that it shows on their dark blue face.
QImage comboArrow()
{
    QImage img = canvas(13, 13);
    QPainter p;
    beginPainter(p, img);
    QPainterPath path;
    path.moveTo(3, 4.8);
    path.lineTo(6.5, 8.3);
    path.lineTo(10, 4.8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 150), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path.translated(0, 0.7));
    p.setPen(QPen(QColor(215, 218, 222), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.end();
    return img;
}

// Lightning bolt, the sign of charging, centred on c with height h.
void drawBolt(QPainter &p, const QPointF &c, qreal h, const QColor &fill)
{
    const qreal u = h / 10;
    QPainterPath bolt;
    bolt.moveTo(c + QPointF(1.2 * u, -5 * u));
    bolt.lineTo(c + QPointF(-2.6 * u, 0.6 * u));
    bolt.lineTo(c + QPointF(-0.2 * u, 0.6 * u));
    bolt.lineTo(c + QPointF(-1.2 * u, 5 * u));
    bolt.lineTo(c + QPointF(2.6 * u, -0.8 * u));
    bolt.lineTo(c + QPointF(0.2 * u, -0.8 * u));
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawPath(bolt.translated(0.4, 0.5));
    p.setBrush(fill);
    p.drawPath(bolt);
}

// Slide switch: a recessed track and a metal slider knob; green and knob right when on.
QImage chargeSwitch(bool on)
{
    const int w = 72, h = 40;
    QImage img = canvas(w, h);
    QPainter p;
    beginPainter(p, img);

    const QRectF plate(1, 3, 70, 34);
    // Mounting plate: dark brushed bezel around the track.
    QLinearGradient pg(plate.topLeft(), plate.bottomLeft());
    pg.setColorAt(0, QColor(92, 94, 98));
    pg.setColorAt(0.5, QColor(52, 53, 56));
    pg.setColorAt(1, QColor(34, 35, 37));
    p.setPen(QPen(QColor(10, 10, 10), 0.8));
    p.setBrush(pg);
    p.drawRoundedRect(plate, 17, 17);

    const QRectF track = plate.adjusted(4, 4, -4, -4);
    QLinearGradient tg(track.topLeft(), track.bottomLeft());
    if (on) {
        tg.setColorAt(0, QColor(22, 92, 36));
        tg.setColorAt(0.5, QColor(44, 168, 66));
        tg.setColorAt(1, QColor(86, 214, 104));
    } else {
        tg.setColorAt(0, QColor(14, 14, 15));
        tg.setColorAt(0.5, QColor(30, 30, 32));
        tg.setColorAt(1, QColor(48, 48, 50));
    }
    p.setPen(QPen(QColor(0, 0, 0, 200), 0.8));
    p.setBrush(tg);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // Inner shadow along the top of the recess.
    QLinearGradient inner(track.topLeft(), track.bottomLeft());
    inner.setColorAt(0, QColor(0, 0, 0, 130));
    inner.setColorAt(0.35, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(inner);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    // The bolt shows on the free half of the track.
    const qreal knobW = 30;
    const QRectF knob =
        on ? QRectF(track.right() - knobW + 1, track.top() - 2, knobW, track.height() + 4)
           : QRectF(track.left() - 1, track.top() - 2, knobW, track.height() + 4);
    const QPointF freeCentre =
        on ? QPointF(track.left() + (track.width() - knobW) / 2 + 1, track.center().y())
           : QPointF(track.right() - (track.width() - knobW) / 2 - 1, track.center().y());
    if (on) {
        QRadialGradient glow(freeCentre, 12);
        glow.setColorAt(0, QColor(190, 255, 190, 120));
        glow.setColorAt(1, QColor(190, 255, 190, 0));
        p.setBrush(glow);
        p.drawEllipse(freeCentre, 12, 12);
    }
    drawBolt(p, freeCentre, 15, on ? QColor(255, 255, 235) : QColor(96, 98, 102));

    // Knob: brushed metal with a dome and grip ridges.
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(knob.translated(0.6, 1.0), 11, 11);
    QLinearGradient kg(knob.topLeft(), knob.bottomLeft());
    kg.setColorAt(0, QColor(232, 234, 238));
    kg.setColorAt(0.45, QColor(168, 170, 176));
    kg.setColorAt(0.55, QColor(150, 152, 158));
    kg.setColorAt(1, QColor(96, 98, 104));
    p.setPen(QPen(QColor(20, 20, 22), 0.8));
    p.setBrush(kg);
    p.drawRoundedRect(knob, 11, 11);
    QLinearGradient ks(knob.topLeft(), knob.topRight());
    ks.setColorAt(0, QColor(0, 0, 0, 60));
    ks.setColorAt(0.3, QColor(255, 255, 255, 40));
    ks.setColorAt(0.7, QColor(0, 0, 0, 0));
    ks.setColorAt(1, QColor(0, 0, 0, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(ks);
    p.drawRoundedRect(knob, 11, 11);
    for (int i = -2; i <= 2; ++i) {
        const qreal x = knob.center().x() + i * 3.2;
        p.setPen(QPen(QColor(40, 40, 44, 180), 0.8));
        p.drawLine(QPointF(x, knob.top() + 8), QPointF(x, knob.bottom() - 8));
        p.setPen(QPen(QColor(255, 255, 255, 120), 0.6));
        p.drawLine(QPointF(x + 0.7, knob.top() + 8), QPointF(x + 0.7, knob.bottom() - 8));
    }
    p.end();
    return img;
}

// Round push button with an engraved "i".
QImage aboutButton()
{
    const int s = 32;
    QImage img = canvas(s, s);
    QPainter p;
    beginPainter(p, img);
    const QPointF c(16, 16);
    // Bezel ring.
    QLinearGradient bezel(0, 1, 0, 31);
    bezel.setColorAt(0, QColor(120, 122, 126));
    bezel.setColorAt(1, QColor(28, 28, 30));
    p.setPen(QPen(QColor(8, 8, 8), 0.6));
    p.setBrush(bezel);
    p.drawEllipse(c, 15, 15);
    p.setBrush(QColor(12, 12, 13));
    p.drawEllipse(c, 12.6, 12.6);
    // Cap: a dark dome lit from the top left.
    QRadialGradient dome(QPointF(12.5, 11), 15);
    dome.setColorAt(0, QColor(100, 102, 108));
    dome.setColorAt(0.5, QColor(56, 58, 62));
    dome.setColorAt(1, QColor(26, 27, 29));
    p.setPen(QPen(QColor(0, 0, 0), 0.5));
    p.setBrush(dome);
    p.drawEllipse(c, 11.6, 11.6);
    // The "i": a dot and a stem, light grey with a dark engraving edge.
    for (int pass = 0; pass < 2; ++pass) {
        const QPointF o = pass == 0 ? QPointF(-0.4, -0.5) : QPointF(0, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(pass == 0 ? QColor(0, 0, 0, 160) : QColor(220, 222, 226));
        p.drawEllipse(QPointF(16, 10) + o, 1.7, 1.7);
        p.drawRoundedRect(QRectF(14.5, 13.5, 3, 9.5).translated(o), 1, 1);
    }
    p.end();
    return img;
}

// A ring: metal bezel around a dark, glassy centre.
QImage circle()
{
    const int s = 24;
    QImage img = canvas(s, s);
    QPainter p;
    beginPainter(p, img);
    const QPointF c(12, 12);
    QLinearGradient ring(0, 1, 0, 23);
    ring.setColorAt(0, QColor(210, 212, 216));
    ring.setColorAt(0.5, QColor(120, 122, 128));
    ring.setColorAt(1, QColor(60, 62, 66));
    p.setPen(QPen(QColor(10, 10, 10), 0.5));
    p.setBrush(ring);
    p.drawEllipse(c, 11.2, 11.2);
    QRadialGradient glass(QPointF(10, 9), 10);
    glass.setColorAt(0, QColor(70, 72, 78));
    glass.setColorAt(1, QColor(14, 14, 16));
    p.setBrush(glass);
    p.drawEllipse(c, 8.2, 8.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(9.5, 8.5), 3, 2);
    p.end();
    return img;
}

// Application icon: a dark panel with three fader slots and their caps.
QImage appIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 32.0; // design grid of 32 x 32
    p.scale(u, u);
    const bool tiny = size < 32;

    QLinearGradient panel(0, 0, 0, 32);
    panel.setColorAt(0, QColor(78, 80, 86));
    panel.setColorAt(1, QColor(26, 27, 30));
    p.setPen(QPen(QColor(6, 6, 6), tiny ? 1.0 : 0.6));
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);

    const qreal xs[3] = {8.5, 16, 23.5};
    const qreal ys[3] = {19, 10, 15};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0));
        p.drawRoundedRect(QRectF(xs[i] - 1, 4.5, 2, 23), 1, 1);
        // Only the position line: at icon sizes ridges blur into stripes.
        CapLook look = i == 1 ? kRedCap : kSilverCap;
        look.grips = 0;
        drawCap(p, QRectF(xs[i] - 3.5, ys[i] - 4, 7, 8), look);
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Windows icon file with several sizes: BMP entries up to 64 px, a PNG entry for 256 px (the
// usual layout; Windows and Qt read both).
QByteArray icoFile(const QList<int> &sizes)
{
    QList<QByteArray> blobs;
    for (int size : sizes) {
        const QImage img = appIcon(size);
        QByteArray blob;
        if (size >= 256) {
            QBuffer buf(&blob);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        } else {
            // BITMAPINFOHEADER, height doubled for the AND mask, 32-bit BGRA rows bottom-up.
            const int maskStride = ((size + 31) / 32) * 4;
            blob.resize(40 + size * size * 4 + maskStride * size);
            blob.fill(0);
            uchar *d = reinterpret_cast<uchar *>(blob.data());
            qToLittleEndian<quint32>(40, d);
            qToLittleEndian<qint32>(size, d + 4);
            qToLittleEndian<qint32>(size * 2, d + 8);
            qToLittleEndian<quint16>(1, d + 12);
            qToLittleEndian<quint16>(32, d + 14);
            qToLittleEndian<quint32>(quint32(size * size * 4 + maskStride * size), d + 20);
            uchar *px = d + 40;
            uchar *mask = px + size * size * 4;
            for (int y = 0; y < size; ++y) {
                const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(size - 1 - y));
                for (int x = 0; x < size; ++x) {
                    uchar *o = px + (y * size + x) * 4;
                    o[0] = uchar(qBlue(row[x]));
                    o[1] = uchar(qGreen(row[x]));
                    o[2] = uchar(qRed(row[x]));
                    o[3] = uchar(qAlpha(row[x]));
                    if (qAlpha(row[x]) == 0)
                        mask[y * maskStride + x / 8] |= uchar(0x80 >> (x % 8));
                }
            }
        }
        blobs.append(blob);
    }

    QByteArray out(6 + 16 * sizes.size(), 0);
    uchar *h = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint16>(0, h);
    qToLittleEndian<quint16>(1, h + 2);
    qToLittleEndian<quint16>(quint16(sizes.size()), h + 4);
    quint32 offset = quint32(out.size());
    for (int i = 0; i < sizes.size(); ++i) {
        uchar *e = h + 6 + 16 * i;
        e[0] = uchar(sizes[i] >= 256 ? 0 : sizes[i]);
        e[1] = e[0];
        qToLittleEndian<quint16>(1, e + 4);
        qToLittleEndian<quint16>(32, e + 6);
        qToLittleEndian<quint32>(quint32(blobs[i].size()), e + 8);
        qToLittleEndian<quint32>(offset, e + 12);
        offset += quint32(blobs[i].size());
    }
    for (const QByteArray &b : blobs)
        out += b;
    return out;
}

// Dark brushed metal: fine horizontal streaks, light from the top, darker corners.
QImage background(int w, int h)
{
    QRandomGenerator rng(0x7a40);
    QImage img(w, h, QImage::Format_RGB32);
    QVector<float> noise(w);
    QVector<float> streak(w);
    const int run = 48;
    for (int y = 0; y < h; ++y) {
        const float rowTone = float(rng.bounded(100) - 50) / 50.0f * 1.6f;
        for (int x = 0; x < w; ++x)
            noise[x] = float(rng.bounded(1000)) / 1000.0f - 0.5f;
        // Box blur along the row: the long grain of the brushing.
        float acc = 0;
        for (int x = 0; x < run; ++x)
            acc += noise[x];
        for (int x = 0; x < w; ++x) {
            const int in = (x + run / 2) % w;
            const int out = (x - run / 2 + w) % w;
            acc += noise[in] - noise[out];
            streak[x] = acc / run;
        }
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const float fy = float(y) / h;
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / w;
            const float dx = fx - 0.5f, dy = fy - 0.42f;
            const float vignette = 1.0f - 0.55f * (dx * dx * 1.2f + dy * dy * 1.6f);
            const float top = 1.0f + 0.10f * (1.0f - fy) * (1.0f - fy);
            const float grain = streak[x] * 26.0f + noise[x] * 3.0f + rowTone;
            const float base = 36.0f * vignette * top + grain;
            const int v = qBound(0, int(std::lround(base)), 255);
            line[x] = qRgb(v, qBound(0, v + 1, 255), qBound(0, v + 3, 255));
        }
    }
    return img;
}

bool save(const QImage &img, const QString &path, const char *format, int quality = -1)
{
    QImageWriter w(path, format);
    if (quality >= 0)
        w.setQuality(quality);
    if (!w.write(img)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(w.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString outDir =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/image");
    QDir().mkpath(outDir);
    const QDir d(outDir);

    bool ok = true;
    ok &= save(verticalCap(26, 40, kGreyCap), d.filePath("Fader.png"), "png");
    ok &= save(verticalCap(26, 40, kGreyCapLit), d.filePath("Fader_hover .png"), "png");
    ok &= save(horizontalCap(13, 15, kSmallCap), d.filePath("button2.png"), "png");
    ok &= save(horizontalCap(30, 17, kSilverCap), d.filePath("Kavel_Fader_H.png"), "png");
    ok &= save(verticalCap(18, 30, kRedCap), d.filePath("Kavel_Fader_Red.png"), "png");
    ok &= save(comboArrow(), d.filePath("arrow_sans_down_black.png"), "png");
    ok &= save(chargeSwitch(true), d.filePath("charge_on.png"), "png");
    ok &= save(chargeSwitch(false), d.filePath("charge_off.png"), "png");
    ok &= save(aboutButton(), d.filePath("btn_about_normal.png"), "png");
    ok &= save(circle(), d.filePath("circle.png"), "png");
    ok &= save(background(1920, 1080), d.filePath("background.jpeg"), "jpeg", 88);

    QFile ico(d.filePath("ICO.ico"));
    if (ico.open(QIODevice::WriteOnly))
        ico.write(icoFile({16, 24, 32, 48, 64, 256}));
    else
        ok = false;
    return ok ? 0 : 1;
}
