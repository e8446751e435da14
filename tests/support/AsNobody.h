#pragma once

// Permissions do not bind root, so what a read-only folder does to an
// ordinary user cannot be seen by a test that runs as root (as CI does).
// There, RanAsNobody() runs the current test once more in a process of the
// user nobody (through setpriv), reports that run's failures as this test's
// and returns true: the caller returns at once. Elsewhere it returns false
// and the test runs as it stands.
bool RanAsNobody();
