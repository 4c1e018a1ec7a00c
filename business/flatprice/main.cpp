// flatprice: the price of an apartment from its size and its distance from the sea.
#include <console/console.hpp>

#include <cstdint>

int main()
{
    std::uint32_t grandezza = 0;  // a value that cannot be read stays 0
    std::uint32_t dmare = 0;

    console::printf("Inserisci la grandezza dell'appartamento in mq \n");
    console::scanf("%lu", grandezza);
    console::printf("Inserisci la distanza dal mare dell'appartamento in m \n");
    console::scanf("%lu", dmare);
    // The price is the product modulo 2^32: a price too large wraps.
    if (dmare < 200)
        console::printf("Il prezzo dell'appartamento è di %lu €", static_cast<std::uint32_t>(grandezza * 900u));
    else if (dmare < 500)
        console::printf("Il prezzo dell'appartamento è di %lu €", static_cast<std::uint32_t>(grandezza * 700u));
    else
        console::printf("Il prezzo dell'appartamento è di %lu €", static_cast<std::uint32_t>(grandezza * 500u));
}
