// The program's one entry point: karteo::run(arguments, backend).
#pragma once
