#pragma once
#include <vector>

#include "Output.h"

namespace ag {

// One independent piece of generation; jobs run in parallel and each writes its own files.
struct Job {
    const char* name;
    void (*run)(Output&);
};

// Every job of the generator, grouped by the file that draws it.
std::vector<Job> diceJobs();
std::vector<Job> diceSheetJobs();
std::vector<Job> itemSheetJobs();
std::vector<Job> hallJobs();
std::vector<Job> popupJobs();
std::vector<Job> effectJobs();
std::vector<Job> fontJobs();
std::vector<Job> soundJobs();
std::vector<Job> houseAdJobs();

}  // namespace ag
