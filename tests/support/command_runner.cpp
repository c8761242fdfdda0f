/*
 * Runs a child program to its end and hands back its exit status with everything it wrote.
 * RunCommand joins the child's output and error to two pipes, Drain empties both until they close,
 * and only then is the child waited for, since a child blocked on a full pipe would never exit.
 * CommandSucceeds and JudgedPixel are built on RunCommand, the latter parsing the text that
 * ImageMagick prints for one pixel.
 */
#include "command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// Both ends close on exec; the child gets its copies through dup2.
bool MakePipe(int ends[2]) {
    return pipe2(ends, O_CLOEXEC) == 0;
}

void CloseAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

// Reads both pipes to their end together, so that a child filling one of
// them never blocks while we wait on the other.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* targets[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report POLLHUP without POLLIN; it must still be
            // read to meet its end, or the loop would spin on it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // End of file or a read error retires this pipe: poll skips negative descriptors, and
            // the loop ends once both are retired.
            fds[i].fd = -1;
            --open;
        }
    }
}

} // namespace

CCommandResult RunCommand(const std::vector<std::string>& arguments, const std::string& folder) {
    CCommandResult result;
    if (arguments.empty()) {
        result.err = "no program named";
        return result;
    }
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (!MakePipe(outPipe) || !MakePipe(errPipe)) {
        // The message is built before CloseAll, because close may change errno. Ends that were
        // never opened are still -1 and are skipped.
        result.err = std::string("pipe: ") + std::strerror(errno);
        CloseAll({outPipe[0], outPipe[1], errPipe[0], errPipe[1]});
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must go before Drain, or the pipes would never reach their end.
    CloseAll({outPipe[1], errPipe[1]});
    if (spawned != 0) {
        CloseAll({outPipe[0], errPipe[0]});
        // posix_spawnp returns its error number, so errno is not consulted.
        result.err = arguments[0] + ": " + std::strerror(spawned);
        return result;
    }
    Drain(outPipe[0], errPipe[0], result.out, result.err);
    CloseAll({outPipe[0], errPipe[0]});
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool CommandSucceeds(const std::vector<std::string>& arguments) {
    return RunCommand(arguments).status == 0;
}

std::vector<int> JudgedPixel(const std::string& path) {
    const CCommandResult run =
        RunCommand({"convert", path + "[0]", "-depth", "8", "-crop", "1x1+2+2", "txt:-"});
    std::vector<int> values;
    const size_t open = run.out.find(": (");
    if (run.status != 0 || open == std::string::npos)
        return values;
    // Steps past ": (" to the first number: "(255,0,0)" gives 255, 0, 0, and the missing alpha is
    // then added as 255.
    const char* p = run.out.c_str() + open + 3;
    while (values.size() < 4) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            break;
        values.push_back(int(v));
        p = end;
        if (*p != ',')
            break;
        ++p;
    }
    if (values.size() == 3)
        values.push_back(255);
    return values;
}
