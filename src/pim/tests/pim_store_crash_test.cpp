// Power loss while the store writes: a child process runs a scripted series of creates,
// updates and removals and is killed before its n-th file change, for every n in turn.
// Afterwards the store must read: every item is one of the versions the script wrote for its
// identifier, and a new item never gets an identifier the script was handed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "pim_store.h"
#include "wce/dataroot.h"
#include "wce/files.h"

namespace pim {
namespace {

Props version(const std::string& tag) {
  Props p;
  setText(&p, "Subject", tag);
  setText(&p, "Body", tag + " body\r\nwith a second line");
  return p;
}

// The script; each created identifier is written to the pipe as soon as the store returns it.
void script(ItemStore* s, int out) {
  auto tell = [out](uint32_t id) {
    ssize_t n = ::write(out, &id, sizeof id);
    (void)n;
  };
  uint32_t a = s->create(kEvents, version("A1"));
  tell(a);
  uint32_t b = s->create(kEvents, version("B1"));
  tell(b);
  s->save(kEvents, a, version("A2"));
  s->remove(kEvents, b);
  uint32_t c = s->create(kEvents, version("C1"));
  tell(c);
  s->save(kEvents, c, version("C2"));
}

TEST(PimStoreCrashTest, EveryKillLeavesOldOrNewItemsAndFreshIdentifiers) {
  // The versions each identifier may hold (identifiers 1, 2 and 3 in script order).
  std::map<uint32_t, std::set<std::string>> allowed = {{1, {"A1", "A2"}}, {2, {"B1"}}, {3, {"C1", "C2"}}};
  std::string dir = wce::platformStateDir() + "/crash";
  bool finished = false;
  int kills = 0;
  for (int n = 1; n < 100 && !finished; ++n) {
    ASSERT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      wce::armKillPoint(n);
      ItemStore s(dir);
      script(&s, fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    std::set<uint32_t> handedOut;
    uint32_t id;
    while (::read(fds[0], &id, sizeof id) == sizeof id) {
      handedOut.insert(id);
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      finished = true;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill point " << n;
      ++kills;
    }
    ItemStore s(dir);
    for (uint32_t item : s.ids(kEvents)) {
      Props p;
      ASSERT_TRUE(s.load(kEvents, item, &p)) << "kill point " << n << ": item " << item << " unreadable";
      ASSERT_EQ(1u, allowed.count(item)) << "kill point " << n << ": unknown item " << item;
      EXPECT_EQ(1u, allowed[item].count(text(p, "Subject"))) << "kill point " << n << ": item " << item;
      EXPECT_EQ(version(text(p, "Subject")).at("Body").value, text(p, "Body")) << "kill point " << n;
    }
    uint32_t fresh = s.create(kTasks, version("after"));
    ASSERT_NE(0u, fresh) << "kill point " << n;
    for (uint32_t used : handedOut) {
      EXPECT_GT(fresh, used) << "kill point " << n << ": identifier handed out again";
    }
    for (uint32_t item : s.ids(kEvents)) {
      EXPECT_GT(fresh, item) << "kill point " << n;
    }
  }
  EXPECT_TRUE(finished) << "the script never ran to its end";
  EXPECT_GE(kills, 10) << "every file change of the script is a kill point";
}

}  // namespace
}  // namespace pim
