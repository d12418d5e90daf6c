#pragma once
#include <string>

// Work done between commands in the terminal, and the exit request: an exit is requested by a
// command and carried out after it, once the current command has finished.

// 0 none, 1 normal exit requested, 2 forced (nothing may prompt).
int exit_request();
// Requests an exit and returns the request now in force.
int request_exit(bool forced);
void cancel_exit();

// True when the command window has been idle since its last command.
bool is_idle();
// Marks activity (a command about to run).
void note_activity();

// A program that another part of the process asked to run; it runs at the next idle call as
// RUN "path". Safe to call from any thread.
void queue_program(const std::string& path);

// The command runner for queued programs (the session installs it).
using IdleCommandRunner = void (*)(const std::string& line);
void set_idle_command_runner(IdleCommandRunner runner);

// The idle call after each command: serves worker threads' requests, runs a queued program and
// answers whether the session is to end (an exit was requested).
bool run_idle_work();

// EXIT: requests the exit (forced while a program runs, so that nothing prompts); the session
// ends after the current command line.
void register_exit_command();
