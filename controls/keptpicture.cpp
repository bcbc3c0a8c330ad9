#include "controls/keptpicture.h"

#include <QWidget>
#include <QtMath>

QSize KeptPicture::deviceSize(const QSize &logical, qreal ratio)
{
    // Up to whole device pixels: at 150 % an odd width still covers its last column.
    return QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));
}

QPixmap KeptPicture::make(const QSize &logical, qreal ratio, const QColor &fill)
{
    if (logical.width() <= 0 || logical.height() <= 0)
        return QPixmap();
    QPixmap picture(deviceSize(logical, ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(fill);
    return picture;
}

QPixmap KeptPicture::make(const QWidget &widget, const QColor &fill)
{
    return make(widget.size(), widget.devicePixelRatioF(), fill);
}

bool KeptPicture::fits(const QPixmap &kept, const QSize &logical, qreal ratio)
{
    return !kept.isNull() && kept.devicePixelRatio() == ratio &&
           kept.size() == deviceSize(logical, ratio);
}

bool KeptPicture::fits(const QPixmap &kept, const QWidget &widget)
{
    return fits(kept, widget.size(), widget.devicePixelRatioF());
}

QPen KeptPicture::crisp(QPen pen, qreal ratio)
{
    // Under one device pixel a line already is one pixel, as faint as it is thin.
    const qreal device = pen.widthF() * ratio;
    if (pen.isCosmetic() || device < 1)
        return pen;
    // A cosmetic pen's width is in device pixels, whatever the painter's scale.
    pen.setWidthF(qRound(device));
    pen.setCosmetic(true);
    return pen;
}
