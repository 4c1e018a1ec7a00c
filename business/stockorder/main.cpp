// stockorder: one order fulfilled or refused against the stock of a warehouse.
#include <console/console.hpp>

#include <cstdint>

int main()
{
    std::int16_t qmerce = 0;  // a value that cannot be read stays 0
    std::int16_t rich = 0;

    // "qantità" and "richisti" are the texts as the users know them.
    console::printf("Inserire la qantità di pezzi presenti in magazzino \n");
    console::scanf("%d", qmerce);
    console::printf("Inserire la quantità di pezzi richisti \n");
    console::scanf("%d", rich);
    if (rich < qmerce || rich == qmerce) {
        console::printf("L'ordine è stato evaso con successo! \n");
        console::printf("Nel magazzino sono rimasti %d pezzi \n", static_cast<std::int16_t>(qmerce - rich));
        console::printf("Tutti gli ordini sono stati evasi.");
    } else {
        console::printf("Non è possibile evadere l'ordine perchè nel magazzino non è presente \n"
                        " una sufficiente quantità di pezzi. \n");
        console::printf("In magazzino sono rimasti %d pezzi \n", qmerce);
        console::printf("C'è 1 ordine non evaso per un totale di %d pezzi", rich);
    }
}
