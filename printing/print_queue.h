// The system's default print queue, on CUPS: a job on it draws its page into a PDF document and
// hands that to the queue when it ends, and hears the queue's answer.
#pragma once

#include <QString>
#include <memory>

#include "printing/printer.h"

namespace bio {

// A job on the default print queue, on the paper the queue is set up for; nothing with the reason
// in `error` (German, for the user) when there is no queue or no page. Its EndDoc fails when the
// queue refuses the job or cannot be reached; a queue that holds the job (stopped, or its
// printer off) has taken it.
std::unique_ptr<PrinterJob> OpenDefaultQueue(QString& error);

}  // namespace bio
