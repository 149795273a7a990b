#pragma once
// Ends the process-wide state of the service host and its units in one call,
// so a test or plexo-sim's restart starts a fresh run in the same process.
namespace plexo {

void ResetServiceStatics();

}  // namespace plexo
