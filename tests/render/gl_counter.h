// Counting wrappers in front of every GL entry point of the driver.
#pragma once

#include <map>
#include <string>

// Puts a counting wrapper in front of every entry of Gl (the real entries are
// kept and called); GlTest restores the table after each test.
void GlCounter_Install();
// Calls per entry name ("BindTexture") since the last reset.
std::map<std::string, int>& GlCounter_Calls();
void GlCounter_Reset();
int GlCounter_Get(const std::string& name);
