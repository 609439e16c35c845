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

void ScopeLedger::reset(const QList<int>& sourceOfModel, const QList<int>& modelOfView, int renewalRetries)
{
    m_models.clear();
    m_views.clear();
    m_lost.clear();
    m_down.clear();
    m_notices.clear();
    m_lastDelivery = 0;
    m_changePending = false;
    m_retries = renewalRetries;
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

bool ScopeLedger::isDown(int system) const
{
    return m_down.contains(system);
}

bool ScopeLedger::lossHalfHeard(int system) const
{
    for (const Notice& notice : m_notices) {
        if (notice.lost && notice.system == system && m_lastDelivery > notice.from)
            return true;
    }
    return false;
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

bool ScopeLedger::wantedWhole(int model, int system) const
{
    for (const View& view : m_views) {
        if (view.model == model && view.present && !view.onList && view.wanted.contains(system))
            return true;
    }
    return false;
}

QList<ScopeLedger::Connection*> ScopeLedger::shared(int source, const Key& key)
{
    QList<Connection*> copies;
    for (Model& model : m_models) {
        auto connection = model.connections.find(key.system);
        if (model.source == source && connection != model.connections.end() && connection->dps == key.dps)
            copies << &connection.value();
    }
    return copies;
}

ScopeLedger::Ask ScopeLedger::plan(int model, int system, Key& key) const
{
    QStringList dps;
    needs(model, system, dps);
    const Model& served = m_models.at(model);
    key.system = system;
    // What ended is renewed, unless its system is down or a refused try waits for the
    // source's next one. One opened while its system was lost serves until its end arrives.
    const auto renewal = [this, system](const Connection& connection) {
        if (connection.live == Claim::Yes)
            return Ask::Nothing;
        if (connection.endNotice != 0) {
            // Until its end arrives it serves; then nothing is asked while the system is
            // down: it is taken as it is.
            if (connection.endHeld || m_lastDelivery <= connection.endFrom || isDown(system))
                return Ask::Nothing;
            return Ask::Open;
        }
        if (isDown(system) || connection.retry == Retry::Due)
            return Ask::Withheld;
        // Ended by an error of the loss before its first answer, it waits for a try again.
        if (lossHalfHeard(system))
            return Ask::Open;
        return connection.retry == Retry::Open ? Ask::Open : Ask::Platform;
    };
    // The model's own connection serves, or is renewed as it was.
    const auto own = served.connections.constFind(system);
    if (own != served.connections.constEnd() && covers(own.value(), dps)) {
        key.dps = own->dps;
        return renewal(own.value());
    }
    key.dps = dps;
    // Another model's connection of that key is joined, or renewed for every holder.
    for (int other = 0; other < m_models.size(); ++other) {
        const Model& holder = m_models.at(other);
        const auto connection = holder.connections.constFind(system);
        if (other != model && holder.source == served.source && connection != holder.connections.constEnd() &&
            connection->dps == dps)
            return renewal(connection.value());
    }
    return isDown(system) ? Ask::Withheld : Ask::Platform;
}

void ScopeLedger::countRefusal(int source, const Key& key)
{
    for (Connection* connection : shared(source, key)) {
        // The platform was asked, so the source knew it ended.
        connection->live = Claim::No;
        connection->endNotice = 0;
        ++connection->failures;
        ++connection->failuresMin;
        // While tries are left the source tries again after the pause (nothing while the
        // system is down); whether any is left is open where answers may have reset the count.
        if (connection->failures <= m_retries)
            connection->retry = Retry::Due;
        else if (connection->failuresMin > m_retries)
            connection->retry = Retry::None;
        else
            connection->retry = Retry::Open;
    }
}

void ScopeLedger::markServed(int source, const Key& key, const Answers& answers)
{
    const bool lost = m_lost.contains(key.system);
    // Opened once the loss was heard, the source counts it served until its end arrives;
    // before, hearing of the loss ends it.
    const bool down = isDown(key.system);
    for (Connection* connection : shared(source, key)) {
        // The platform holds it; one to a lost system ends with its first answer, an error,
        // which may count as a failed try.
        connection->live = lost ? Claim::No : Claim::Yes;
        connection->open = Claim::Yes;
        connection->retry = Retry::None;
        connection->endFrom = answers.queuedBefore;
        connection->endNotice = down ? std::max<quint64>(answers.lastQueued, 1) : 0;
        connection->endHeld = down && answers.held;
        if (lost)
            ++connection->failures;
        else
            connection->failuresMin = 0;
    }
}

ScopeLedger::Outcome ScopeLedger::serve(int model, int system, const Answers& answers, Claim given)
{
    QStringList dps;
    if (!needs(model, system, dps))
        return Outcome::Served;
    Key key;
    const int source = m_models.at(model).source;
    Outcome outcome = Outcome::Served;
    const Ask ask = plan(model, system, key);
    switch (ask) {
    case Ask::Withheld:
        break;
    case Ask::Open: {
        // The source's next try ran before the request (it served) or not (the request
        // failed); or the end of a connection opened while its system was down had not
        // arrived (it served, as it was) or had. Asked of the platform and refused, it failed.
        if (answers.refused.contains(key)) {
            countRefusal(source, key);
            return Outcome::Failed;
        }
        if (given != Claim::Yes)
            return Outcome::Open;
        const QList<Connection*> copies = shared(source, key);
        if (copies.isEmpty() || copies.first()->endNotice == 0) {
            if (!copies.isEmpty() && copies.first()->retry == Retry::Open) {
                // A refused try's next one may still wait for its pause: the request then
                // takes the connection as it is, ended, and that try serves it later.
                for (Connection* connection : copies) {
                    connection->live = Claim::Either;
                    connection->open = Claim::Either;
                }
            } else {
                markServed(source, key, answers);
            }
        }
        outcome = Outcome::Open;
        break;
    }
    case Ask::Platform:
        if (answers.refused.contains(key)) {
            countRefusal(source, key);
            return Outcome::Failed;
        }
        markServed(source, key, answers);
        break;
    case Ask::Nothing:
        break;
    }
    // The model holds the key's connection: its own, a copy of another model's, or a new one.
    Connection connection;
    connection.dps = key.dps;
    const QList<Connection*> copies = shared(source, key);
    if (!copies.isEmpty()) {
        connection = *copies.first();
    } else if (ask == Ask::Withheld) {
        // Nothing asked of the platform: held ended for the source to renew.
        connection.live = Claim::No;
        connection.open = Claim::No;
    } else if (m_lost.contains(system)) {
        connection.live = Claim::No;
        if (isDown(system)) {
            connection.endFrom = answers.queuedBefore;
            connection.endNotice = std::max<quint64>(answers.lastQueued, 1);
            connection.endHeld = answers.held;
        }
    }
    m_models[model].connections.insert(system, connection);
    return outcome;
}

void ScopeLedger::releaseUnneeded(int model, const QSet<int>& releasingSuspended)
{
    Model& served = m_models[model];
    for (auto connection = served.connections.begin(); connection != served.connections.end();) {
        QStringList dps;
        const int system = connection.key();
        if (needs(model, system, dps) || (served.suspended.contains(system) && !releasingSuspended.contains(system)))
            ++connection;
        else
            connection = served.connections.erase(connection);
    }
}

void ScopeLedger::giveUpUnwanted(int model, const QSet<int>& systems)
{
    for (int system : sortedValues(systems)) {
        // The model gives a system up once no view on no list wants it, if it asked for
        // it (whatever the answer) and has not given it up since.
        if (wantedWhole(model, system) || !m_models.at(model).asked.contains(system))
            continue;
        Model& served = m_models[model];
        served.asked.remove(system);
        const bool was = served.whole.remove(system);
        // Given up while its system is down: the wish is kept, suspended, with whatever
        // connection of the system the model held (ended), until the source hears the
        // system is up.
        if (isDown(system) && (was || served.suspended.contains(system))) {
            served.suspended.insert(system);
            continue;
        }
        served.suspended.remove(system);
        releaseUnneeded(model, {system});
    }
}

ScopeLedger::Outcome ScopeLedger::wantWhole(int model, int system, const Answers& answers, Claim given)
{
    Model& served = m_models[model];
    // A suspended wish asked for again is the wish held.
    const bool held = served.whole.contains(system) || served.suspended.remove(system);
    served.whole.insert(system);
    served.asked.insert(system);
    const Outcome outcome = serve(model, system, answers, given);
    if (outcome == Outcome::Served || (outcome == Outcome::Open && given == Claim::Yes))
        return outcome;
    Model& failed = m_models[model];
    if (!held) {
        failed.whole.remove(system);
        return outcome;
    }
    // A held wish stays: without a connection of the system the model holds the whole
    // system's ended one, shared or new, for the source to renew.
    if (!failed.connections.contains(system)) {
        Key whole;
        whole.system = system;
        const QList<Connection*> copies = shared(failed.source, whole);
        Connection connection;
        if (!copies.isEmpty()) {
            connection = *copies.first();
        } else {
            connection.live = Claim::No;
            connection.open = Claim::No;
            if (!isDown(system)) {
                connection.failures = connection.failuresMin = 1;
                connection.retry = m_retries >= 1 ? Retry::Due : Retry::None;
            }
        }
        m_models[model].connections.insert(system, connection);
    }
    return outcome;
}

// ---- requests ---------------------------------------------------------------------------------

ScopeLedger::Claim ScopeLedger::askSystem(int index, int system, const Answers& answers, Claim given)
{
    const int model = m_views.at(index).model;
    const Outcome outcome = wantWhole(model, system, answers, given);
    const bool served = outcome == Outcome::Served || (outcome == Outcome::Open && given == Claim::Yes);
    View& view = m_views[index];
    if (!served) {
        // The view keeps what it showed; one on no list keeps wanting the system.
        if (!view.onList)
            view.wanted.insert(system);
    } else {
        QSet<int> listSystems;
        for (const DataPoint& dp : view.list)
            listSystems.insert(dp.first);
        view.onList = false;
        view.list.clear();
        view.wanted.insert(system);
        releaseUnneeded(model, listSystems);
    }
    if (outcome == Outcome::Open)
        return Claim::Either;
    return served ? Claim::Yes : Claim::No;
}

void ScopeLedger::giveUpSystem(int index, int system)
{
    View& view = m_views[index];
    view.wanted.remove(system);
    giveUpUnwanted(view.model, {system});
}

ScopeLedger::Claim ScopeLedger::askList(int index, const QList<DataPoint>& list, const Answers& answers, Claim given)
{
    if (list.isEmpty()) {
        leaveList(index);
        return Claim::Yes;
    }
    View& view = m_views[index];
    const View before = view;
    const int model = view.model;
    const int source = m_models.at(model).source;
    QSet<int> listSystems;
    for (const DataPoint& dp : view.list)
        listSystems.insert(dp.first);
    // The model asks its source for the lists of all its views, while the systems its
    // views wanted whole still count. Any part refused or withheld refuses the list.
    view.onList = true;
    view.list = QSet<DataPoint>(list.begin(), list.end());
    const QList<int> systems = sortedValues(listedSystems(model));
    bool failed = false;
    bool open = false;
    QList<Key> refused;
    for (int system : systems) {
        QStringList dps;
        if (!needs(model, system, dps))
            continue;
        Key key;
        const Ask ask = plan(model, system, key);
        if ((ask == Ask::Platform || ask == Ask::Open) && answers.refused.contains(key)) {
            failed = true;
            refused << key;
        } else if (ask == Ask::Open) {
            open = true;
        }
    }
    // A part whose refused try may have been tried again meanwhile: the result says. A
    // handler's request made while this one is under way finds it taken.
    open = open && !failed;
    if (failed || (open && given == Claim::No)) {
        m_views[index] = before;
        for (const Key& key : refused)
            countRefusal(source, key);
        return open ? Claim::Either : Claim::No;
    }
    for (int system : systems)
        serve(model, system, answers, Claim::Yes);
    // What the lists no longer need goes while the systems wanted whole still count; then
    // the view shows the list and wants no system: the model gives up what it asked for
    // that no view on no list wants.
    releaseUnneeded(model, listSystems);
    m_views[index].wanted.clear();
    giveUpUnwanted(model, m_models.at(model).asked);
    return open ? Claim::Either : Claim::Yes;
}

void ScopeLedger::leaveList(int index)
{
    View& view = m_views[index];
    if (!view.onList)
        return;
    QSet<int> listSystems;
    for (const DataPoint& dp : view.list)
        listSystems.insert(dp.first);
    view.onList = false;
    view.list.clear();
    releaseUnneeded(view.model, listSystems);
}

void ScopeLedger::leaveModel(int index)
{
    View& view = m_views[index];
    if (aloneOnModel(index)) {
        Model& model = m_models[view.model];
        model.whole.clear();
        model.asked.clear();
        model.suspended.clear();
        model.connections.clear();
        view.present = false;
        return;
    }
    QSet<int> listSystems;
    for (const DataPoint& dp : view.list)
        listSystems.insert(dp.first);
    view.present = false;
    giveUpUnwanted(view.model, view.wanted);
    releaseUnneeded(view.model, listSystems);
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
    const int model = view.model;
    for (int system : sortedValues(view.wanted))
        wantWhole(model, system, answers, Claim::Either);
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
    QList<Key> keys;
    for (const Model& model : m_models) {
        if (model.source != source)
            continue;
        for (auto connection = model.connections.constBegin(); connection != model.connections.constEnd(); ++connection) {
            Key key;
            key.system = connection.key();
            key.dps = connection->dps;
            if (!keys.contains(key))
                keys << key;
        }
    }
    for (const Key& key : qAsConst(keys)) {
        if (!answers.refused.contains(key)) {
            markServed(source, key, answers);
            continue;
        }
        // A refused reopening leaves the connection ended, with nothing open on the
        // platform, for the source to renew once its system is up.
        const bool down = isDown(key.system);
        for (Connection* connection : shared(source, key)) {
            connection->open = Claim::No;
            connection->live = Claim::No;
            connection->endNotice = 0;
            if (down)
                continue;
            ++connection->failures;
            ++connection->failuresMin;
            connection->retry = connection->failures <= m_retries  ? Retry::Due
                                : connection->failuresMin > m_retries ? Retry::None
                                                                     : Retry::Open;
        }
    }
}

void ScopeLedger::lose(int system, quint64 from, quint64 notice)
{
    m_lost.insert(system);
    m_notices.append(Notice{from, notice, system, true});
    // Its connections end; the source counts their failed tries anew once it hears of it.
    // A refused try's next one may have run: the platform may hold what it accepted.
    for (Model& model : m_models) {
        auto connection = model.connections.find(system);
        if (connection == model.connections.end())
            continue;
        connection->live = Claim::No;
        if (connection->retry != Retry::None && connection->open == Claim::No)
            connection->open = Claim::Either;
    }
}

void ScopeLedger::back(int system, quint64 notice)
{
    m_lost.remove(system);
    m_notices.append(Notice{notice, notice, system, false});
}

void ScopeLedger::delivered(quint64 lastDelivery, bool all)
{
    m_lastDelivery = std::max(m_lastDelivery, lastDelivery);
    while (!m_notices.isEmpty() && (all || m_notices.first().number <= lastDelivery)) {
        const Notice notice = m_notices.takeFirst();
        m_changePending = true;
        if (notice.lost)
            m_down.insert(notice.system);
        else
            m_down.remove(notice.system);
        // A change of the system heard: the source counts its failed tries anew. A refused
        // try's next one may have run before the loss was heard, in the same turn of the
        // event loop: the platform may hold what it accepted.
        for (Model& model : m_models) {
            auto connection = model.connections.find(notice.system);
            if (connection == model.connections.end())
                continue;
            if (notice.lost && connection->retry != Retry::None && connection->open == Claim::No)
                connection->open = Claim::Either;
            connection->retry = Retry::None;
            connection->failures = connection->failuresMin = 0;
        }
    }
    for (Model& model : m_models) {
        for (Connection& connection : model.connections) {
            if (connection.endNotice != 0 && (all || (!connection.endHeld && lastDelivery >= connection.endNotice)))
                connection.endNotice = 0;
        }
    }
}

void ScopeLedger::released(quint64 from, quint64 to)
{
    for (Model& model : m_models) {
        for (Connection& connection : model.connections) {
            if (connection.endNotice == 0 || !connection.endHeld)
                continue;
            connection.endHeld = false;
            connection.endFrom = from;
            connection.endNotice = std::max<quint64>(to, 1);
        }
    }
}

void ScopeLedger::eventsProcessed(int refusalsLeft)
{
    // The source heard of the change: a suspended wish of a system that is up now goes,
    // and with it what only the wish needed.
    for (int model = 0; model < m_models.size(); ++model) {
        for (int system : sortedValues(m_models.at(model).suspended)) {
            if (isDown(system))
                continue;
            m_models[model].suspended.remove(system);
            releaseUnneeded(model, {system});
        }
    }
    // Handling a change, a source renews what ended and is still needed of every system
    // the monitor shows up, unless a try of it failed since the system last changed (that
    // one waits for its pause). Without refusals armed the platform accepts: one the
    // platform lost again meanwhile is held, ended.
    if (m_changePending) {
        m_changePending = false;
        for (Model& model : m_models) {
            for (auto connection = model.connections.begin(); connection != model.connections.end(); ++connection) {
                const int system = connection.key();
                if (connection->live != Claim::No || isDown(system) || connection->failures > 0 ||
                    model.suspended.contains(system) || refusalsLeft > 0)
                    continue;
                connection->open = Claim::Yes;
                connection->retry = Retry::None;
                if (!m_lost.contains(system))
                    connection->live = Claim::Yes;
            }
        }
    }
    for (Model& model : m_models) {
        for (Connection& connection : model.connections) {
            if (connection.retry == Retry::Due)
                connection.retry = Retry::Open;
        }
    }
}

void ScopeLedger::settle(int refusalsLeft, int requestsBefore, bool answered)
{
    eventsProcessed();
    // Every ended connection of a system that is up with tries left was tried (by the
    // source on the system's return or after a refused try's pause, and again while tries
    // were left): each refusal armed falls on one try.
    struct Candidate
    {
        int source;
        Key key;
        int triesAtLeast;
        int triesAtMost;
    };
    QList<Candidate> candidates;
    for (const Model& model : qAsConst(m_models)) {
        for (auto connection = model.connections.constBegin(); connection != model.connections.constEnd(); ++connection) {
            // Served or not, as a request found it while a try waited for its pause.
            const bool tryWaits = connection->live == Claim::Either && connection->retry != Retry::None;
            if ((connection->live != Claim::No && !tryWaits) || m_lost.contains(connection.key()))
                continue;
            Candidate candidate{model.source, Key{connection.key(), connection->dps}, m_retries + 1 - connection->failures,
                                m_retries + 1 - connection->failuresMin};
            const bool known = std::any_of(candidates.begin(), candidates.end(), [&candidate](const Candidate& other) {
                return other.source == candidate.source && other.key == candidate.key;
            });
            if (!known && candidate.triesAtMost > 0)
                candidates << candidate;
        }
    }
    int tries = 0;
    for (const Candidate& candidate : qAsConst(candidates))
        tries += candidate.triesAtMost;
    // Refused every time only when the refusals begin at once and outnumber every try.
    const bool allRefused = requestsBefore == 0 && refusalsLeft >= tries;
    for (const Candidate& candidate : qAsConst(candidates)) {
        const QList<Connection*> copies = shared(candidate.source, candidate.key);
        if (candidate.triesAtLeast > refusalsLeft) {
            for (Connection* connection : copies) {
                connection->live = Claim::Yes;
                connection->open = Claim::Yes;
                connection->retry = Retry::None;
                connection->failuresMin = 0;
                if (answered)
                    connection->failures = 0;
            }
        } else if (allRefused) {
            for (Connection* connection : copies) {
                connection->retry = Retry::None;
                connection->failures = connection->failuresMin = m_retries + 1;
            }
        } else {
            // The order of the tries decides: served whole, or not at all.
            for (Connection* connection : copies) {
                connection->live = Claim::Either;
                if (connection->open != Claim::Yes)
                    connection->open = Claim::Either;
                connection->retry = Retry::None;
                connection->failuresMin = 0;
                connection->failures = m_retries + 1;
            }
        }
    }
    // Nothing waits for a try any more.
    for (Model& model : m_models) {
        for (Connection& connection : model.connections)
            connection.retry = Retry::None;
    }
}

// ---- what is to be seen --------------------------------------------------------------------

ScopeLedger::Claim ScopeLedger::holds(int index, const DataPoint& dp) const
{
    if (m_lost.contains(dp.first))
        return Claim::No;
    const Model& model = m_models.at(index);
    const auto connection = model.connections.constFind(dp.first);
    if (connection == model.connections.constEnd() || connection->endNotice != 0 ||
        !(connection->dps.isEmpty() || connection->dps.contains(dp.second)))
        return Claim::No;
    return connection->live;
}

ScopeLedger::Claim ScopeLedger::shows(int index, const DataPoint& dp) const
{
    const View& view = m_views.at(index);
    if (!view.present)
        return Claim::No;
    // On the rules, a view shows the systems it wants that its model wants whole and is
    // served whole: what the model holds of a system for a list alone (the view's own
    // request of it refused, say) is not the view's.
    bool inScope = view.list.contains(dp);
    if (!view.onList) {
        const Model& model = m_models.at(view.model);
        const auto connection = model.connections.constFind(dp.first);
        inScope = view.wanted.contains(dp.first) && model.whole.contains(dp.first) &&
                  connection != model.connections.constEnd() && connection->dps.isEmpty();
    }
    return inScope ? holds(view.model, dp) : Claim::No;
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
    // An ended connection serves nothing: its system is not counted until it is renewed.
    if (connection == model.connections.constEnd() || m_lost.contains(system) || connection->endNotice != 0)
        return Claim::No;
    // Only a system served whole, as a view asked for it, is connected.
    return connection->dps.isEmpty() && model.whole.contains(system) ? connection->live : Claim::No;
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

QPair<int, int> ScopeLedger::connectionCount() const
{
    QMap<QString, Claim> open;
    for (const Model& model : m_models) {
        for (auto connection = model.connections.constBegin(); connection != model.connections.constEnd(); ++connection) {
            // A refused one whose next try is the source's own: on a slow machine its pause
            // may be over between two steps, and the platform then holds what it accepted.
            const Claim held = connection->open == Claim::No && connection->retry != Retry::None ? Claim::Either
                                                                                                : connection->open;
            open.insert(QStringLiteral("%1/%2/%3").arg(model.source).arg(connection.key()).arg(connection->dps.join(',')),
                        held);
        }
    }
    QPair<int, int> count(0, 0);
    for (Claim claim : open) {
        count.first += claim == Claim::Yes ? 1 : 0;
        count.second += claim == Claim::No ? 0 : 1;
    }
    return count;
}

QString ScopeLedger::describe(int index) const
{
    QStringList parts;
    const Model& model = m_models.at(index);
    for (auto connection = model.connections.constBegin(); connection != model.connections.constEnd(); ++connection) {
        parts << QStringLiteral("%1 [%2]%3%4%5%6")
                     .arg(connection.key())
                     .arg(connection->dps.join(','))
                     .arg(connection->live == Claim::No ? QStringLiteral(" ended")
                          : connection->live == Claim::Either ? QStringLiteral(" served or not")
                                                              : QString())
                     .arg(connection->open == Claim::No ? QStringLiteral(" not held by the platform")
                          : connection->open == Claim::Either ? QStringLiteral(" perhaps held by the platform")
                                                              : QString())
                     .arg(model.whole.contains(connection.key()) ? QStringLiteral(" wanted whole") : QString())
                     .arg(model.suspended.contains(connection.key()) ? QStringLiteral(" suspended") : QString());
    }
    return parts.join(QStringLiteral("; "));
}
