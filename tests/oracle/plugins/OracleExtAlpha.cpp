/*
 * Passes the plug-in name and the tag "Alpha" to the shared base class.
 */
#include "OracleExtAlpha.h"

OracleExtAlpha::OracleExtAlpha()
    : OracleTestExtension(QStringLiteral("OracleExtAlpha"), QStringLiteral("Alpha"))
{
}
