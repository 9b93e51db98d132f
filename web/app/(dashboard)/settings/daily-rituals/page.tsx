import { DailyRitualsPage } from "@/components/settings/daily-rituals-page";

export default function DailyRitualsPageRoute() {
  return <DailyRitualsPage />;
}
