#pragma once
// The hand-off from worker threads to the interface thread: the command language, the
// evaluator and the status line work only on the interface thread, so a worker posts the work
// and waits in 100 ms slices until the interface thread has done it. The worker's pending error
// travels with the request and the error state after the work travels back. Request codes name
// the kind of work (7 run a command, 12 evaluate a node, 13 show a status text, 15-24 status
// and progress); the work itself is the function handed over.
#include <functional>

// On the interface thread the work runs at once. From another thread: true when the interface
// thread did the work; false, running nothing, when no interface thread serves requests.
bool interface_thread_request(int code, const std::function<void()>& work);

// Status and progress requests (13, 15-24) must never stall a worker on an interface thread
// that is busy, perhaps waiting for that worker: they are queued and the caller goes on. On the
// interface thread the work runs at once; false, queuing nothing, when no interface thread
// serves requests.
bool interface_thread_post(int code, std::function<void()> work);

// On the interface thread: does every pending request; the number done. The session calls it
// from its break polling and between commands.
int serve_interface_requests();

// Whether an interface thread is there to serve requests; switching off cancels what waits.
void set_interface_requests_served(bool on);
