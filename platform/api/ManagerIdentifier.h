/*
 * Pairs a manager type with a number as a small constexpr value; two addresses are equal when both
 * parts match.
 */
#ifndef MANAGERIDENTIFIER_H
#define MANAGERIDENTIFIER_H

// The address of one of the platform's managers.
class ManagerIdentifier
{
public:
    enum ManagerType { NoManager = 0, EventManager = 1, UiManager = 2 };

    // A bare ManagerType converts implicitly, with number 0.
    constexpr ManagerIdentifier(ManagerType type = NoManager, int number = 0) : m_type(type), m_number(number) {}

    constexpr bool operator==(const ManagerIdentifier& other) const
    {
        return m_type == other.m_type && m_number == other.m_number;
    }

private:
    ManagerType m_type;
    int m_number;
};

#endif // MANAGERIDENTIFIER_H
