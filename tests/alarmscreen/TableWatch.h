#ifndef TABLEWATCH_H
#define TABLEWATCH_H

#include <QMetaObject>
#include <QStringList>

class ScreenFixture;

// What a screen's table loses and what the screen announces while it is watched: the
// texts (first column) of the rows that leave the table and of the alarms announced
// with newAlarmRaised. What was announced before is not watched.
class TableWatch
{
public:
    explicit TableWatch(ScreenFixture& screen);
    ~TableWatch();
    TableWatch(const TableWatch&) = delete;
    TableWatch& operator=(const TableWatch&) = delete;

    // The texts of the rows that left the table, sorted.
    QStringList removed() const;
    // The texts of the alarms announced with newAlarmRaised, sorted.
    QStringList announced();
    // Follows the table's model again (after the screen replaced it).
    void follow();

private:
    ScreenFixture& m_screen;
    QMetaObject::Connection m_connection;
    QStringList m_removed;
    QStringList m_announced;
};

#endif // TABLEWATCH_H
