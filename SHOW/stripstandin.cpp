#include "SHOW/stripstandin.h"

#include <QWidget>

// Each measure is the one a layout takes of the model strip itself, asked afresh: it follows
// the model as the fonts grow its limits and its contents settle.

QSize StripStandIn::sizeHint() const
{
    return QWidgetItem(model_).sizeHint();
}

QSize StripStandIn::minimumSize() const
{
    return QWidgetItem(model_).minimumSize();
}

QSize StripStandIn::maximumSize() const
{
    return QWidgetItem(model_).maximumSize();
}

Qt::Orientations StripStandIn::expandingDirections() const
{
    return QWidgetItem(model_).expandingDirections();
}

bool StripStandIn::hasHeightForWidth() const
{
    return QWidgetItem(model_).hasHeightForWidth();
}

int StripStandIn::heightForWidth(int width) const
{
    return QWidgetItem(model_).heightForWidth(width);
}

int StripStandIn::minimumHeightForWidth(int width) const
{
    return QWidgetItem(model_).minimumHeightForWidth(width);
}

QSizePolicy::ControlTypes StripStandIn::controlTypes() const
{
    return QWidgetItem(model_).controlTypes();
}
