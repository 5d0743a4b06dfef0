#pragma once
#include "_orbilo.h"
#define M_PI 3.14159265358979323846
double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double sqrt(double x);
double fabs(double x);
double floor(double x);
double ceil(double x);
double pow(double x, double y);
double exp(double x);
double log(double x);
double fmod(double x, double y);
