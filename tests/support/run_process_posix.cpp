/*
 * Starts a program with posix_spawn and waits for it to end. Standard input comes from /dev/null,
 * errors go into a scratch file, and standard output goes into a file or a pipe. While it waits,
 * the call can send timed signals; afterwards it collects the exit status and the output. The
 * environment strings and argument copies must outlive the spawn, because the pointer arrays
 * handed to it point into them.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

extern char** environ;

namespace testing_support {

namespace {

// Variables go through a std::map, so the result is sorted by name and the changes replace or drop
// existing entries. Removing a name that is not set does nothing.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals != nullptr) variables[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
  }
  for (const auto& [name, value] : changes) {
    if (value) variables[name] = *value;
    else variables.erase(name);
  }
  std::vector<std::string> strings;
  for (const auto& [name, value] : variables) strings.push_back(name + "=" + value);
  return strings;
}

// The pointers point into the strings' own buffers, so they hold only while `texts` lives
// unchanged. The trailing nullptr ends the array, as the exec family requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessSetup& setup) {
  std::vector<std::string> envStrings = EnvironmentWith(setup.environment);
  // A copy is taken because Pointers needs non-const character data.
  std::vector<std::string> args = argv;
  std::vector<char*> envp = Pointers(envStrings);
  std::vector<char*> argp = Pointers(args);

  // Output goes to files, so a chatty child can never block on a full pipe;
  // a pipe asked for is read by a thread of its own.
  ScratchDir scratch;
  const std::string outPath = scratch / "out", errPath = scratch / "err";
  int pipeEnds[2] = {-1, -1};
  const bool piped = setup.output != ProcessSetup::Output::kFile;
  // Close-on-exec on both ends: the child keeps only the write end that the file action duplicates
  // onto its standard output.
  if (piped && pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (piped) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!setup.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, setup.workingDirectory.c_str());
  pid_t pid = 0;
  // The path is argv[0] itself, since posix_spawn does not search PATH.
  const int spawnError = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the reader would never see end-of-file once the child
  // exits.
  if (piped) close(pipeEnds[1]);
  if (spawnError != 0) {
    if (piped) close(pipeEnds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawnError));
  }

  std::string piping;
  std::thread reader;
  if (setup.output == ProcessSetup::Output::kPipeReaderGone) {
    // With the read end closed at once, the child's writes to standard output fail with a broken
    // pipe.
    close(pipeEnds[0]);
  } else if (piped) {
    reader = std::thread([fd = pipeEnds[0], &piping] {
      char block[4096];
      // A return of 0 is end-of-file; EINTR retries and any other error stops the reading.
      for (ssize_t got; (got = read(fd, block, sizeof block)) != 0;) {
        if (got > 0) piping.append(block, static_cast<std::size_t>(got));
        else if (errno != EINTR) break;
      }
      close(fd);
    });
  }

  const auto started = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> firstSent;
  bool secondSent = false;
  int status = 0;
  for (;;) {
    // With a signal to send, WNOHANG turns the wait into a poll every 2 ms so the signal times can
    // be checked; otherwise it blocks.
    const pid_t done = waitpid(pid, &status, setup.signal != 0 ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (setup.signal == 0) continue;
    const auto now = std::chrono::steady_clock::now();
    if (!firstSent) {
      // signalWhen is asked only once signalAfter has passed, then again each round until it
      // agrees.
      if (now - started >= setup.signalAfter && (!setup.signalWhen || setup.signalWhen())) {
        kill(pid, setup.signal);
        firstSent = now;
      }
    } else if (setup.secondSignalAfter && !secondSent && now - *firstSent >= *setup.secondSignalAfter) {
      kill(pid, setup.signal);
      secondSent = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The reader is joined before `piping` is read, so all of the output is in.
  if (reader.joinable()) reader.join();

  ProcessResult result;
  // exit(3) gives exitCode 3 and signal 0; death by SIGTERM gives -1 and 15.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = piped ? piping : ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  return result;
}

}  // namespace testing_support
