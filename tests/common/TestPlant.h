#ifndef TESTPLANT_H
#define TESTPLANT_H

// The simulated plant the alarm source and model tests share, built on a reset
// platform: systems "Sys" (1, the own one) and "Sys2" (2); type "T" with a float
// element "a" and an integer element "b"; data point "pump" in Sys and "pump2" in
// Sys2. pump.a holds 12.5, formatted "%5.2f" with the unit "bar"; pump.b holds 7.
namespace TestPlant
{
bool build();
}

#endif // TESTPLANT_H
