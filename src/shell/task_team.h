// A helper thread that shares the parallel steps of one job (a day load) with the calling thread.
//
// A step is a list of independent tasks; the calling thread (lane 0) and the helper (lane 1) each
// take the next task nobody has taken until none is left, and Run returns once all are done. The
// tasks of a step must touch disjoint data. An exception of a task is passed on by Run once every
// task of the step is done.
//
// Starting a thread, and waking a core that has gone idle, each take a tenth of a millisecond or
// more on these machines: as long as a whole step of a day load. So the helper is one thread for
// the whole process, started by the first team. A team wakes it when the team is made (the wake
// overlaps the job's first serial work); while the team lasts, the helper waits for each next
// step by spinning for a short while before it sleeps, and the calling thread, too, spins while
// the helper finishes its last task of a step; between teams the helper sleeps. One team at a
// time has the helper: a team made while another one has it, or in a child process forked from
// the one that started the helper, runs every task on its own thread. The calling thread never
// waits for the helper: a helper that wakes late, or not at all, only leaves more tasks to the
// calling thread. The helper touches the caller's data only through tasks it took, all finished
// before Run returns. On Windows (no fork) the sleeping and waking go through WaitOnAddress and
// WakeByAddressAll instead of std::atomic's wait and notify (see task_team.cpp).
#pragma once

namespace torvane {

class TaskTeam {
 public:
  static constexpr int kLanes = 2;

  TaskTeam();
  ~TaskTeam();
  TaskTeam(const TaskTeam&) = delete;
  TaskTeam& operator=(const TaskTeam&) = delete;

  // Runs task(i, lane) for i = 0 .. count - 1, lane 0 on this thread and 1 on the helper.
  template <class Task>
  void Run(int count, const Task& task) {
    RunErased(count, [](const void* t, int i, int lane) { (*static_cast<const Task*>(t))(i, lane); },
              &task);
  }

  struct Step;
  struct Shared;

 private:
  void RunErased(int count, void (*call)(const void*, int, int), const void* task);

  Shared* shared_ = nullptr;  // the helper's state while this team has it, else null
};

}  // namespace torvane
