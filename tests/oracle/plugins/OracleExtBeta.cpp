/*
 * Passes the plug-in name and the tag "Beta" to the shared base class.
 */
#include "OracleExtBeta.h"

OracleExtBeta::OracleExtBeta()
    : OracleTestExtension(QStringLiteral("OracleExtBeta"), QStringLiteral("Beta"))
{
}
