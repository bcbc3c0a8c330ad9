/*
 * Keeps the views in one map keyed by name, filled by registrar objects through add and read by
 * find and entries. Nothing here removes or replaces an entry.
 */
#include "viewregistry.h"

#include <QMap>
#include <QtGlobal>

namespace {

// Made on first use: registrars in other files run during static initialisation, in an order
// nobody chooses.
QMap<QString, ViewRegistry::Entry> &registry()
{
    static QMap<QString, ViewRegistry::Entry> entries;
    return entries;
}

} // namespace

bool ViewRegistry::add(const Entry &entry)
{
    // QMap::insert would overwrite an entry already under this name, so the check comes first.
    if (registry().contains(entry.name))
        return false;
    registry().insert(entry.name, entry);
    return true;
}

const ViewRegistry::Entry *ViewRegistry::find(const QString &name)
{
    const auto it = registry().constFind(name);
    // Points into the map itself, not at a copy.
    return it == registry().constEnd() ? nullptr : &it.value();
}

QList<ViewRegistry::Entry> ViewRegistry::entries()
{
    return registry().values();
}

ViewRegistrar::ViewRegistrar(const char *name, const char *description, ViewFactory create)
{
    if (!ViewRegistry::add(
            {QString::fromUtf8(name), QString::fromUtf8(description), std::move(create)}))
        qWarning("tq40-viewhost: the view name %s is registered twice", name);
}
