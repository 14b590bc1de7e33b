// Diagram numbers and the names of diagram and minispec files.
//
// A diagram number is "-1" (the context diagram) or one to eight dotted
// levels of 0 to 50 ("0", "0.3", "0.3.12"); each level is written in a file
// name as one character of the level alphabet ("0.3.12" is 03C.DFD).
//
// Text results live in this module's storage and stay valid until the next
// call that writes the same storage: dfd_base_name, dfd_file_name and
// strip_extension share one store; file_name_to_dfd_number,
// minispec_file_name, parent_dfd_number and child_dfd_number have one each.
// No result is a null pointer.
#pragma once

#include <cstdint>
#include <string>

// The level character of a level value (-1 gives '-'), or -2.
std::int16_t level_char(std::int16_t level);
// The level value of a character ('-' gives -1), or -2. Exact: lower-case
// letters are not level characters.
std::int16_t level_value(int c);

// 0 valid; 1 more than 8 levels; 2 a character other than a digit or dot
// after a digit; 3 a level above 50; 4 ends where a digit is expected; 5 a
// digit expected and something else found.
std::int16_t check_dfd_number(const char* number);
// 0 valid; 1 base name longer than 8; 2 not a level character; 6 not
// ".DFD" (in any case) after the first dot; 7 context mark in a longer name.
std::int16_t check_dfd_file_name(const char* file_name);

const char* dfd_base_name(const char* number);
const char* dfd_file_name(const char* number);
// At most the first 13 characters of a file name, cut before the first dot.
const char* strip_extension(const char* file_name);
const char* file_name_to_dfd_number(const char* file_name);
// The minispec file of a process, only when it exists in the current
// directory.
const char* minispec_file_name(const char* number, std::int16_t process);

// Starts the module afresh: every result store and the current number empty.
void sautil_reset();

// The current diagram number, set by a host program (none in this kit), and
// the numbers around it.
void set_current_dfd_number(const char* number);
const char* parent_dfd_number();
const char* child_dfd_number(std::int16_t process);
std::int16_t current_process_number();

// File name lists (see filedir.h) of the diagram files of a number, with
// those of every diagram below it when `descendants` is set; the context
// diagram's file comes first. No result for an invalid number or when no
// file matches. The caller owns the list and releases it with sa_free.
char* expand_dfd_number(const char* number, bool descendants);
// The same for a diagram argument as the tools take it: a number, followed by
// "*" for the diagrams below it too. `number`, when given, receives the
// argument without its "*".
char* expand_diagram_argument(const char* argument, std::string* number = nullptr);
// The same for the minispec files of the diagram (and those below it).
char* expand_minispecs(const char* number, bool descendants);
