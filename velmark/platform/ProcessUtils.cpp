/*
 * Turns the outcome of one child process into a normal return or an Exception whose text carries
 * the command line and the reason.
 */
#include "platform/ProcessUtils.h"

#include "platform/Exception.h"
#include "platform/Process.h"

namespace {

bool IsSuccess(std::uint32_t exitCode) { return exitCode == 0 || exitCode == 255; }

}  // namespace

void RunAndWait(const std::string& CommandLine) {
  TChildProcess child;
  if (!child.Start(CommandLine))
    throw Exception("Error running '" + CommandLine + "', error code " + std::to_string(child.LastError()));
  if (!child.WaitForExit())
    throw Exception("Error checking to see if '" + CommandLine + "' had finished running, error code " +
                    std::to_string(child.LastError()));
  // Checked before the exit code, because an abnormal ending leaves ExitCode at its initial 0,
  // which would pass as success.
  if (child.EndedAbnormally())
    throw Exception("Error returned from '" + CommandLine + "', ended by " + child.EndingDescription());
  if (!IsSuccess(child.ExitCode()))
    throw Exception("Error returned from '" + CommandLine + "', error code " + std::to_string(child.ExitCode()));
}
