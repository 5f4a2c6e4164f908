// The compiled parts of Asio (with its TLS layer) and Beast, built once here.
// Every other file includes their headers with BOOST_ASIO_SEPARATE_COMPILATION
// and BOOST_BEAST_SEPARATE_COMPILATION defined (set for the whole build), so
// none of them compiles these implementations again.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
