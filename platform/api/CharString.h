#ifndef CHARSTRING_H
#define CHARSTRING_H

#include <QString>
#include <string>

// The platform's byte text. Texts pass between the system and the platform as UTF-8.
class CharString
{
public:
    CharString() = default;
    CharString(const char* text);
    CharString(const char* text, size_t length);

    const char* c_str() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    size_t len() const { return m_text.size(); }
    bool isEmpty() const { return m_text.empty(); }

    // The bytes decoded as UTF-8.
    QString toQString() const;

    bool operator==(const CharString& other) const { return m_text == other.m_text; }
    bool operator!=(const CharString& other) const { return m_text != other.m_text; }
    bool operator<(const CharString& other) const { return m_text < other.m_text; }

private:
    std::string m_text;
};

#endif // CHARSTRING_H
