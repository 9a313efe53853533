#pragma once
// Dialogs: what the dialog built-ins share. Modal dialogs block the frame on the chosen back end
// (platform/Dialog.h); asynchronous ones are request records on the runner's asynchronous list,
// shown one at a time in request order, polled once a frame and delivered by the step's
// asynchronous pass as dialog events (kind 63) with their async_load maps.
//
// Invariants: at most one asynchronous dialog is open; answers are cut to kDialogAnswerMax
// bytes at a UTF-8 character boundary; a login keeps the user name and the password as two
// texts. A request torn down before its answer (a reset) leaves the queue with it.

#include <cstdint>
#include <string>

#include "platform/Dialog.h"

class IDialogBackEnd;

constexpr int32_t kDialogAsyncEvent = 63;
constexpr size_t kDialogAnswerMax = 8193;

// The back end every later dialog uses; null goes back to the one the environment chooses.
void Dialogs_SetBackEnd(IDialogBackEnd* backEnd);
IDialogBackEnd& Dialogs_BackEnd();

// The caption of every dialog: the game's display name.
std::string Dialogs_Caption();

// A modal dialog: the answer, cut to size, its note logged; the input state is cleared after.
DialogAnswer Dialogs_RunModal(const DialogRequest& request);

// Queues an asynchronous dialog; returns the request id.
int32_t Dialogs_QueueAsync(const DialogRequest& request);
// Once a frame: a closed asynchronous dialog finishes its request.
void Dialogs_Poll();
// Forgets the queue and the chosen back end (the run's reset; the records go with the list).
void Dialogs_Reset();

// The longest prefix of text of at most max bytes that ends on a character boundary.
std::string Dialogs_CutAnswer(std::string text, size_t max = kDialogAnswerMax);
// Decimal text read as far as it is a number ("12abc" is 12), 0 when it is none.
double Dialogs_ReadNumber(const std::string& text);
