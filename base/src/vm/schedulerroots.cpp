// Root enumeration of the thread runtime for the collector.
#include "schedulerroots.h"

#include <initializer_list>

#include "monitors.h"
#include "nativebridge.h"
#include "signalevents.h"
#include "threads.h"

namespace zelk {

void enumerateThreadSegments(RootVisitor& v, Addr currentRecord, Addr top) {
  Addr area = currentRecord;
  while (area != 0) {
    const uint32_t* words = ptr<uint32_t>(area);
    StackSegment s;
    s.registers = area;
    s.fp = words[kRecFp];
    s.localBase = words[kRecSp];
    s.returnAddress = words[kRecLr];
    s.entriesBegin = area + 4 * kRecordAreaWords;
    s.entriesEnd = top;
    v.segment(s);
    top = area - 4 * kRecordHeaderWords;  // the record's own first word
    area = recordLink(area);
  }
}

void SchedulerRoots::enumerate(RootVisitor& v) {
  // Between two Java sides (and before the VM thread's record is made) no thread is current.
  if (ThreadRecord* current = currentThread()) {
    // The running thread's bridge words are live in the globals.
    current->ncsTop = addrOf(Zelk_nativeCallStateAdr);
    current->currentRecord = Zelk_currentRecord;
  }
  forEachThread([&v](ThreadRecord* t) {
    if (t->currentRecord != 0 && t->state != kThreadTerminated) {
      enumerateThreadSegments(v, t->currentRecord, t->ncsTop);
    }
    // A thread not yet started lives only as long as its Thread object (which holds its
    // target too): those words are owner slots (enumerateThreadOwnerSlots).
    if (t->state != kThreadNew) {
      v.slot(addrOf(&t->javaThread));
      v.slot(addrOf(&t->target));
    }
    // The context word holds the MIDlet context object; often nothing else refers to it.
    v.slot(addrOf(&t->contextWord));
    v.slot(addrOf(&t->signalEvent));  // pinned: kept alive, never moved
  });
  enumerateSignalEventRoots(v);
  enumerateMonitorRoots(v);
  for (RtException k : {RtException::StackOverflow, RtException::OutOfMemory,
                        RtException::IllegalMonitorState}) {
    v.slot(preallocatedExceptionSlot(k));
  }
}

void SchedulerRoots::releaseUnreached(const MarkQuery& q) {
  releaseUnreachedMonitors(q);
  releaseUnreachedThreads(q);
}

void SchedulerRoots::enumerateOwnerSlots(RootVisitor& v) {
  enumerateMonitorObjectSlots(v);
  enumerateThreadOwnerSlots(v);
}

}  // namespace zelk
