#include "ScopeLedger.h"

#include <algorithm>

namespace {
QList<int> sortedValues(const QSet<int>& values)
{
    QList<int> sorted = values.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
} // namespace

void ScopeLedger::reset(const QList<int>& sourceOfModel, const QList<int>& modelOfView)
{
    m_models.clear();
    m_views.clear();
    m_lost.clear();
    for (int source : sourceOfModel) {
        Model model;
        model.source = source;
        m_models << model;
    }
    for (int model : modelOfView) {
        View view;
        view.model = model;
        m_views << view;
    }
}

// ---- the rules ------------------------------------------------------------------------------

bool ScopeLedger::covers(const Connection& connection, const QStringList& dps)
{
    if (connection.dps.isEmpty())
        return true;
    if (dps.isEmpty())
        return false;
    return std::all_of(dps.begin(), dps.end(), [&connection](const QString& dp) { return connection.dps.contains(dp); });
}

bool ScopeLedger::aloneOnModel(int view) const
{
    for (int other = 0; other < m_views.size(); ++other) {
        if (other != view && m_views.at(other).model == m_views.at(view).model)
            return false;
    }
    return true;
}

QStringList ScopeLedger::listed(int model, int system) const
{
    QStringList dps;
    for (const View& view : m_views) {
        if (view.model != model || !view.present || !view.onList)
            continue;
        for (const DataPoint& dp : view.list) {
            if (dp.first == system && !dps.contains(dp.second))
                dps << dp.second;
        }
    }
    dps.sort();
    return dps;
}

QSet<int> ScopeLedger::listedSystems(int model) const
{
    QSet<int> systems;
    for (const View& view : m_views) {
        if (view.model != model || !view.present || !view.onList)
            continue;
        for (const DataPoint& dp : view.list)
            systems.insert(dp.first);
    }
    return systems;
}

bool ScopeLedger::needs(int model, int system, QStringList& dps) const
{
    dps.clear();
    if (m_models.at(model).whole.contains(system))
        return true;
    dps = listed(model, system);
    return !dps.isEmpty();
}

bool ScopeLedger::wantedWhole(int model, int system, int except) const
{
    for (int index = 0; index < m_views.size(); ++index) {
        const View& view = m_views.at(index);
        if (index != except && view.model == model && view.present && !view.onList && view.wanted.contains(system))
            return true;
    }
    return false;
}

bool ScopeLedger::asksPlatform(int model, int system, Key& key) const
{
    QStringList dps;
    if (!needs(model, system, dps))
        return false;
    const Model& served = m_models.at(model);
    key.system = system;
    // The model's own connection serves, or is renewed as it was when it ended.
    const auto own = served.connections.constFind(system);
    if (own != served.connections.constEnd() && covers(own.value(), dps)) {
        key.dps = own->dps;
        return own->ended;
    }
    key.dps = dps;
    // Another model's connection of that key that has not ended is joined.
    for (const Model& other : m_models) {
        const auto connection = other.connections.constFind(system);
        if (other.source == served.source && connection != other.connections.constEnd() && connection->dps == dps &&
            !connection->ended)
            return false;
    }
    return true;
}

bool ScopeLedger::serve(int model, int system, const Answers& answers)
{
    QStringList dps;
    if (!needs(model, system, dps))
        return true;
    Key key;
    const bool asks = asksPlatform(model, system, key);
    if (asks && answers.refused.contains(key))
        return false;
    Model& served = m_models[model];
    const auto own = served.connections.constFind(system);
    if (!asks && own != served.connections.constEnd() && own->dps == key.dps)
        return true;
    // Joined, opened, or renewed for every model that holds it: a connection to a lost
    // system ends with its first answer.
    const bool ended = m_lost.contains(system);
    for (Model& other : m_models) {
        auto connection = other.connections.find(system);
        if (other.source == served.source && connection != other.connections.end() && connection->dps == key.dps) {
            connection->ended = ended;
            connection->open = true;
        }
    }
    Connection connection;
    connection.dps = key.dps;
    connection.ended = ended;
    served.connections.insert(system, connection);
    return true;
}

void ScopeLedger::keepAcceptedRenewals(int source, const Answers& answers)
{
    for (const Key& key : answers.accepted) {
        for (Model& model : m_models) {
            auto connection = model.connections.find(key.system);
            if (model.source == source && connection != model.connections.end() && connection->dps == key.dps &&
                connection->ended) {
                connection->ended = m_lost.contains(key.system);
                connection->open = true;
            }
        }
    }
}

void ScopeLedger::releaseUnneeded(int model)
{
    Model& served = m_models[model];
    for (auto connection = served.connections.begin(); connection != served.connections.end();) {
        QStringList dps;
        if (needs(model, connection.key(), dps))
            ++connection;
        else
            connection = served.connections.erase(connection);
    }
}

void ScopeLedger::giveUpUnwanted(int model, const QSet<int>& systems)
{
    for (int system : systems) {
        if (!wantedWhole(model, system, -1))
            m_models[model].whole.remove(system);
    }
    releaseUnneeded(model);
}

// ---- requests ---------------------------------------------------------------------------------

bool ScopeLedger::askSystem(int index, int system, const Answers& answers)
{
    View& view = m_views[index];
    Model& model = m_models[view.model];
    const bool wasWhole = model.whole.contains(system);
    model.whole.insert(system);
    if (!serve(view.model, system, answers)) {
        if (!wasWhole)
            m_models[view.model].whole.remove(system);
        // The view keeps what it showed; one on no list keeps wanting the system.
        if (!view.onList)
            view.wanted.insert(system);
        return false;
    }
    view.onList = false;
    view.list.clear();
    view.wanted.insert(system);
    releaseUnneeded(view.model);
    return true;
}

void ScopeLedger::giveUpSystem(int index, int system)
{
    View& view = m_views[index];
    view.wanted.remove(system);
    giveUpUnwanted(view.model, {system});
}

bool ScopeLedger::askList(int index, const QList<DataPoint>& list, const Answers& answers)
{
    if (list.isEmpty()) {
        leaveList(index);
        return true;
    }
    View& view = m_views[index];
    const View before = view;
    const int model = view.model;
    // The model asks its source for the lists of all its views, while the systems its
    // views wanted whole still count.
    view.onList = true;
    view.list = QSet<DataPoint>(list.begin(), list.end());
    const QList<int> systems = sortedValues(listedSystems(model));
    bool refused = false;
    for (int system : systems) {
        Key key;
        if (asksPlatform(model, system, key) && answers.refused.contains(key))
            refused = true;
    }
    if (refused) {
        m_views[index] = before;
        keepAcceptedRenewals(m_models.at(model).source, answers);
        return false;
    }
    for (int system : systems)
        serve(model, system, answers);
    // The view shows the list and wants no system from now on.
    const QSet<int> wanted = view.wanted;
    view.wanted.clear();
    giveUpUnwanted(model, wanted);
    return true;
}

void ScopeLedger::leaveList(int index)
{
    View& view = m_views[index];
    if (!view.onList)
        return;
    view.onList = false;
    view.list.clear();
    releaseUnneeded(view.model);
}

void ScopeLedger::leaveModel(int index)
{
    View& view = m_views[index];
    if (aloneOnModel(index)) {
        m_models[view.model].whole.clear();
        m_models[view.model].connections.clear();
        view.present = false;
        return;
    }
    view.present = false;
    giveUpUnwanted(view.model, view.wanted);
}

void ScopeLedger::returnToModel(int index, const Answers& answers)
{
    View& view = m_views[index];
    view.present = true;
    if (view.onList) {
        view.onList = false;
        view.list.clear();
        view.wanted.clear();
        return;
    }
    Model& model = m_models[view.model];
    for (int system : sortedValues(view.wanted)) {
        const bool wasWhole = model.whole.contains(system);
        model.whole.insert(system);
        if (!serve(view.model, system, answers) && !wasWhole)
            model.whole.remove(system);
    }
}

void ScopeLedger::replaceView(int index)
{
    leaveModel(index);
    View fresh;
    fresh.model = m_views.at(index).model;
    fresh.pairs = m_views.at(index).pairs;
    m_views[index] = fresh;
}

void ScopeLedger::renew(int source, const Answers& answers)
{
    for (Model& model : m_models) {
        if (model.source != source)
            continue;
        for (auto connection = model.connections.begin(); connection != model.connections.end();) {
            Key key;
            key.system = connection.key();
            key.dps = connection->dps;
            // A refused reopening leaves the connection ended, with nothing open on the
            // platform, for the source to renew.
            connection->open = !answers.refused.contains(key);
            connection->ended = !connection->open || m_lost.contains(key.system);
            ++connection;
        }
    }
}

void ScopeLedger::lose(int system)
{
    m_lost.insert(system);
    for (Model& model : m_models) {
        auto connection = model.connections.find(system);
        if (connection != model.connections.end())
            connection->ended = true;
    }
}

void ScopeLedger::back(int system)
{
    m_lost.remove(system);
}

void ScopeLedger::renewed(const Answers& answers)
{
    for (const Key& key : answers.accepted) {
        for (Model& model : m_models) {
            auto connection = model.connections.find(key.system);
            if (connection != model.connections.end() && connection->dps == key.dps) {
                // The platform holds it; one to a lost system ends with its first answer.
                connection->ended = m_lost.contains(key.system);
                connection->open = true;
            }
        }
    }
}

// ---- what is to be seen --------------------------------------------------------------------

bool ScopeLedger::holds(int index, const DataPoint& dp) const
{
    if (m_lost.contains(dp.first))
        return false;
    const Model& model = m_models.at(index);
    const auto connection = model.connections.constFind(dp.first);
    return connection != model.connections.constEnd() && !connection->ended &&
           (connection->dps.isEmpty() || connection->dps.contains(dp.second));
}

bool ScopeLedger::servedWhole(int index, int system) const
{
    const Model& model = m_models.at(index);
    const auto connection = model.connections.constFind(system);
    return connection != model.connections.constEnd() && connection->dps.isEmpty();
}

bool ScopeLedger::shows(int index, const DataPoint& dp) const
{
    const View& view = m_views.at(index);
    if (!view.present)
        return false;
    // On the rules, a view shows the systems it wants that its model is served whole:
    // what the model holds of a wanted system for a list (the view's request of it
    // refused) is not the view's.
    const bool inScope = view.onList ? view.list.contains(dp) : view.wanted.contains(dp.first) && servedWhole(view.model, dp.first);
    return inScope && holds(view.model, dp);
}

QList<ScopeLedger::DataPoint> ScopeLedger::list(int index) const
{
    const QSet<DataPoint>& listed = m_views.at(index).list;
    QList<DataPoint> sorted(listed.begin(), listed.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QList<int> ScopeLedger::wanted(int index) const
{
    return sortedValues(m_views.at(index).wanted);
}

ScopeLedger::Claim ScopeLedger::modelCountsConnected(int index, int system) const
{
    const Model& model = m_models.at(index);
    const auto connection = model.connections.constFind(system);
    if (connection == model.connections.constEnd())
        return Claim::No;
    // An ended connection serves nothing: its system is not counted until it is renewed.
    if (connection->ended || m_lost.contains(system))
        return Claim::No;
    // Only a system served whole, as a view asked for it, is connected.
    return connection->dps.isEmpty() && model.whole.contains(system) ? Claim::Yes : Claim::No;
}

ScopeLedger::Claim ScopeLedger::viewCountsConnected(int index, int system) const
{
    const View& view = m_views.at(index);
    if (view.onList)
        return Claim::No;
    const Claim model = modelCountsConnected(view.model, system);
    if (model == Claim::No)
        return Claim::No;
    // A view that has not asked for a system may count one its model serves whole for
    // another view: the screen's rules take it as undecided.
    return view.wanted.contains(system) ? model : Claim::Either;
}

int ScopeLedger::connectionCount() const
{
    QSet<QString> keys;
    for (const Model& model : m_models) {
        for (auto connection = model.connections.constBegin(); connection != model.connections.constEnd(); ++connection) {
            if (connection->open)
                keys.insert(QStringLiteral("%1/%2/%3").arg(model.source).arg(connection.key()).arg(connection->dps.join(',')));
        }
    }
    return keys.size();
}

QString ScopeLedger::describe(int index) const
{
    QStringList parts;
    const Model& model = m_models.at(index);
    for (auto connection = model.connections.constBegin(); connection != model.connections.constEnd(); ++connection) {
        parts << QStringLiteral("%1 [%2]%3%4")
                     .arg(connection.key())
                     .arg(connection->dps.join(','))
                     .arg(connection->ended ? QStringLiteral(" ended") : QString())
                     .arg(model.whole.contains(connection.key()) ? QStringLiteral(" wanted whole") : QString());
    }
    return parts.join(QStringLiteral("; "));
}
