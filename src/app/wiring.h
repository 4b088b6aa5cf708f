#pragma once

// Connects the shell to the parts built on top of it (views, imports, speech, ...).
void wireProgram();
