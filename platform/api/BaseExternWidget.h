#ifndef BASEEXTERNWIDGET_H
#define BASEEXTERNWIDGET_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// The object through which the user-interface manager talks to one placement of a
// widget plug-in on a panel. A plug-in file exports, under their plain names,
// getVersionString (the interface version it implements) and createExternWidget
// (a new object of a class derived from this one, a Qt child of the parent widget).
//
// Declarations are written in CTRL notation: "bool connectSystem(string systemName)",
// "mouseEvent(mapping &mArgs)". A mapping travels as QVariantMap, a dyn_string as a
// list of strings, a time as a date-time.
class BaseExternWidget : public QObject
{
    Q_OBJECT

public:
    explicit BaseExternWidget(QWidget* parent);
    ~BaseExternWidget() override;

    // The visible widget of the placement.
    virtual QWidget* widget() = 0;
    // The event declarations.
    virtual QStringList signalList();
    // The argument types of a declared event; false when no declaration of that name
    // can be read.
    virtual bool signalInterface(const QString& name, QList<QVariant::Type>& arguments) const;
    // The method declarations.
    virtual QStringList methodList();
    // The result and argument types of a declared method; false when no declaration
    // of that name can be read.
    virtual bool methodInterface(const QString& name, QVariant::Type& result, QList<QVariant::Type>& arguments) const;
    // One method call of a panel script: the arguments, an error text the script
    // receives and the result. Without an override every name is unknown.
    virtual QVariant invokeMethod(const QString& name, QList<QVariant>& values, QString& error);

    // Raises a declared event with one value or with a list of values. An event that
    // signalList() does not declare, or one whose number of values differs from its
    // declaration, is not raised: false, and the error goes to the platform's error
    // handler.
    bool signal(const QString& name, const QVariant& value);
    bool signal(const QString& name, const QList<QVariant>& values);

    // True when values holds count values; otherwise false with a description of the
    // mismatch in error.
    static bool hasNumArgs(const QString& name, const QList<QVariant>& values, int count, QString& error);

signals:
    // Every event raised, for the panel that hosts the object.
    void eventRaised(const QString& name, const QList<QVariant>& values);

private:
    // The declaration of that name among the list, read into its types; false when
    // there is none or it cannot be read.
    static bool readDeclaration(const QStringList& declarations, const QString& name, QVariant::Type& result,
                                QList<QVariant::Type>& arguments);
};

// Entry points of a widget plug-in file.
extern "C" {
typedef const char* (*GetVersionStringFunction)();
typedef BaseExternWidget* (*CreateExternWidgetFunction)(QWidget* parent);
}

#endif // BASEEXTERNWIDGET_H
