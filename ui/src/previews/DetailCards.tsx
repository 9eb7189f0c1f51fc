import type { ReactNode } from 'react';
import { readableText } from '../common/text';
import type { DetailCard } from './details';

export function DetailCards({ cards, children }: { cards: DetailCard[]; children?: ReactNode }) {
  return (
    <dl className="detail-cards">
      {cards.map((card) => (
        <div key={card.title} className={card.wide ? 'detail-card wide' : 'detail-card'}>
          <dt>{card.title}</dt>
          <dd title={readableText(card.value)}>{readableText(card.value)}</dd>
        </div>
      ))}
      {children}
    </dl>
  );
}
